#pragma once

// For integration tests that need programs or services of the machine (an X
// server, a window manager, a session bus, media players): finding them, and
// the rule for when one is missing — outside CI the test is skipped, in CI
// (CI=true) it fails with the reason.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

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

}  // namespace TestComponents

// Skips the test (fails it in CI) when `available` is false.
#define REQUIRE_COMPONENT(available, reason)                \
    do {                                                    \
        if (!(available)) {                                 \
            if (TestComponents::inCI()) FAIL() << (reason); \
            GTEST_SKIP() << (reason);                       \
        }                                                   \
    } while (0)
