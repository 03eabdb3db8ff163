// Starts the real Korvid program headless and ends it with a signal.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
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

class KorvidProcess {
public:
    KorvidProcess() {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) env.emplace_back(*e);
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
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
        spawnError = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, envp.data());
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

TEST(KorvidProcessTest, RunsUntilToldToQuit) {
    KorvidProcess korvid;
    ASSERT_EQ(korvid.spawnError, 0);
    ASSERT_TRUE(korvid.waitUntilReady());
    // With no window open the event loop must keep running.
    std::this_thread::sleep_for(300ms);
    int status = 0;
    EXPECT_EQ(::waitpid(korvid.pid, &status, WNOHANG), 0) << "Korvid ended on its own";
}

}  // namespace
