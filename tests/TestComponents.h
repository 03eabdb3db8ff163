#pragma once

// For integration tests that need programs or services of the machine (an X
// server, a window manager, a session bus, media players): finding them, and
// the rule for when one is missing — outside CI the test is skipped, in CI
// (CI=true) it fails with the reason.

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestComponents {

inline bool inCI() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

// The executable `program` on $PATH.
inline std::optional<std::filesystem::path> findProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string folder(rest.substr(0, colon));
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

// Makes the process use the German locale de_DE.UTF-8 (decimal comma),
// compiling it with localedef into `folder` (and pointing LOCPATH there) when
// the system has none. Returns whether setlocale took it.
inline bool useGermanLocale(const std::filesystem::path& folder) {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return true;
    const std::string target = (folder / "de_DE.UTF-8").string();
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/usr/bin/localedef", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // localedef exits 1 for warnings while still writing a usable locale.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return false;
    ::setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

}  // namespace TestComponents

// Skips the test (fails it in CI) when `available` is false.
#define REQUIRE_COMPONENT(available, reason)                \
    do {                                                    \
        if (!(available)) {                                 \
            if (TestComponents::inCI()) FAIL() << (reason); \
            GTEST_SKIP() << (reason);                       \
        }                                                   \
    } while (0)
