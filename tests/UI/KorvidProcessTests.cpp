// Starts the real Korvid program headless and ends it with a signal, or by
// taking its X server away.

#include "Platform/Linux/JournalLogSink.h"

#include "tests/TestComponents.h"
#include "tests/Support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

const std::string kKorvid = std::string(KORVID_BIN_DIR) + "/Korvid";

// These bound a hang only; they measure nothing.
constexpr auto kStartLimit = 30s;
constexpr auto kExitLimit = 30s;

// The signals whose handlers the process has installed, from /proc.
std::optional<unsigned long long> caughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    return std::nullopt;
}

bool catches(unsigned long long mask, int signo) { return (mask >> (signo - 1)) & 1ULL; }

// The sockets a process holds open (for an X server: one per client, plus its listeners).
std::size_t socketsOf(pid_t pid) {
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError).string().rfind("socket:", 0) == 0) ++n;
    }
    return n;
}

class KorvidProcess {
public:
    // `display` replaces DISPLAY (empty: as inherited); `errorFile` receives standard error.
    explicit KorvidProcess(const std::string& display = {}, const std::string& errorFile = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 &&
                (display.empty() || std::strncmp(*e, "DISPLAY=", 8) != 0))
                env.emplace_back(*e);
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
        if (!display.empty()) env.emplace_back("DISPLAY=" + display);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = kKorvid;
        char* argv[] = {program.data(), nullptr};

        // The child starts with default dispositions and nothing blocked,
        // whatever this test process was given.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!errorFile.empty())
            posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        spawnError = posix_spawn(&pid, program.c_str(), &actions, &attr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        if (spawnError != 0) pid = -1;
    }

    ~KorvidProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Waits until the process handles SIGTERM and SIGINT itself.
    bool waitUntilReady() const {
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const auto mask = caughtSignals(pid); mask && catches(*mask, SIGTERM) && catches(*mask, SIGINT))
                return true;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return false;  // ended early
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The wait status once the process has ended, or none if it is still running.
    std::optional<int> waitForExit() {
        const auto deadline = std::chrono::steady_clock::now() + kExitLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                pid = -1;
                return status;
            }
            if (r < 0 && errno != EINTR) return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    pid_t pid = -1;
    int spawnError = 0;
};

TEST(KorvidProcessTest, QuitsWithStatusZeroOnTerminationSignals) {
    for (const int signo : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signo));
        KorvidProcess korvid;
        ASSERT_EQ(korvid.spawnError, 0) << "cannot start " << kKorvid << ": " << std::strerror(korvid.spawnError);
        ASSERT_TRUE(korvid.waitUntilReady()) << "Korvid ended or never installed its signal handlers";

        ASSERT_EQ(::kill(korvid.pid, signo), 0);
        const std::optional<int> status = korvid.waitForExit();
        ASSERT_TRUE(status) << "Korvid did not quit after the signal";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
        EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 0);
    }
}

TEST(KorvidProcessTest, QuitsWithStatusOneAndOneLogLineWhenTheXServerGoesAway) {
    XvfbServer server;
    REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
    char pattern[] = "/tmp/korvid-process-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::size_t listening = socketsOf(server.pid());

    KorvidProcess korvid(server.display(), (folder / "stderr").string());
    ASSERT_EQ(korvid.spawnError, 0);
    ASSERT_TRUE(korvid.waitUntilReady());
    // Korvid's three X clients (hot keys, global monitors, drag pasteboard) have connected.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (socketsOf(server.pid()) < listening + 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_GE(socketsOf(server.pid()), listening + 3);
    int running = 0;
    ASSERT_EQ(::waitpid(korvid.pid, &running, WNOHANG), 0) << "Korvid ended on its own";

    server.kill();
    const std::optional<int> status = korvid.waitForExit();
    ASSERT_TRUE(status) << "Korvid kept running without its X server";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 1);

    std::ifstream in(folder / "stderr");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("Sanitizer"), std::string::npos) << text.str();
    if (!JournalLogSink::isReachable()) {  // else the line went to the journal
        // Our log lines, not what Qt itself may print.
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            if (line.find(" Korvid[") != std::string::npos) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << text.str();
        EXPECT_NE(lines[0].find("error app: Lost the connection to the X server " + server.display()),
                  std::string::npos)
            << lines[0];
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
