#include "Platform/Linux/ChildProcess.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/OrphanReaper.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace ChildProcessTests {

namespace {

ChildProcessOptions shell(const std::string& script) {
    ChildProcessOptions o;
    o.executable = "/bin/sh";
    o.arguments = {"-c", script};
    return o;
}

bool isReapable(pid_t pid) { return std::ifstream("/proc/" + std::to_string(pid) + "/stat").good(); }

TEST(ChildProcessTests, StatusIsReadableBeforeReapingAndSignalsStopAfterIt) {
    std::error_code error;
    auto child = ChildProcess::spawn(shell("exit 4"), error);
    ASSERT_TRUE(child) << error.message();
    pollfd p{child->pidfd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);

    EXPECT_EQ(child->exitStatusIfExited(), 4);
    EXPECT_TRUE(child->signal(0)) << "an exited but unreaped child still holds its id";
    EXPECT_EQ(child->reap(), 4);
    EXPECT_TRUE(child->isReaped());
    EXPECT_FALSE(child->signal(SIGKILL)) << "after reaping, the id may belong to someone else";
    EXPECT_EQ(child->reap(), 4);
}

TEST(ChildProcessTests, RunsInItsOwnProcessGroup) {
    std::error_code error;
    auto options = shell("exec sleep 30");
    auto child = ChildProcess::spawn(options, error);
    ASSERT_TRUE(child);
    EXPECT_EQ(::getpgid(child->pid()), child->pid());
    EXPECT_TRUE(child->signal(SIGTERM));
    EXPECT_EQ(child->reap(), SIGTERM);
}

TEST(ChildProcessTests, DestroyingARunningChildKillsAndReapsIt) {
    std::error_code error;
    pid_t pid;
    {
        auto child = ChildProcess::spawn(shell("trap '' TERM; exec sleep 30"), error);
        ASSERT_TRUE(child);
        pid = child->pid();
    }
    EXPECT_FALSE(isReapable(pid)) << "no zombie may be left behind";
}

// A parent killed with SIGKILL takes its children along (they get SIGTERM),
// except the detached launch of a user's program, which lives on.
TEST(ChildProcessTests, ChildrenEndWithAKilledParentButDetachedLaunchesStay) {
    // "fast": the parent to kill is a fork of this process, which shares the folder below.
    GTEST_FLAG_SET(death_test_style, "fast");
    char pattern[] = "/tmp/korvid-orphans-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    OrphanReaper reaper;

    EXPECT_EXIT(
        {
            std::error_code error;
            auto owned = ChildProcess::spawn(shell("exec sleep 600"), error);
            if (!owned) std::_Exit(2);
            const std::string detachedPid = (folder / "detached").string();
            if (ChildProcess::launchDetached({"/bin/sh", "-c",
                                              "echo $$ > '" + detachedPid + ".tmp' && mv '" + detachedPid + ".tmp' '" +
                                                  detachedPid + "' && exec sleep 600"}))
                std::_Exit(3);
            std::ofstream(folder / "owned") << owned->pid() << '\n';
            if (!eventually([&] { return std::filesystem::exists(folder / "detached"); })) std::_Exit(4);
            static_cast<void>(owned.release());  // left running, as a crash would leave it
            ::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    pid_t owned = -1, detached = -1;
    ASSERT_TRUE((std::ifstream(folder / "owned") >> owned).good());
    ASSERT_TRUE((std::ifstream(folder / "detached") >> detached).good());
    // Both are orphans of this process now; the owned one ends by itself.
    int status = 0;
    ASSERT_TRUE(eventually([&] { return ::waitpid(owned, &status, WNOHANG) == owned; }))
        << "the child outlived its killed parent";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(::waitpid(detached, &status, WNOHANG), 0) << "the detached program must live on";
    ::kill(detached, SIGKILL);
    ::waitpid(detached, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST(ChildProcessTests, LaunchErrorsComeBackAsCodes) {
    std::error_code error;
    ChildProcessOptions o;
    o.executable = "/nonexistent/program";
    EXPECT_FALSE(ChildProcess::spawn(o, error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);

    o = shell("true");
    o.currentDirectory = "/nonexistent/folder";
    EXPECT_FALSE(ChildProcess::spawn(o, error));
    EXPECT_TRUE(error);
}

// What the child wrote to its standard output until it ended, with its status.
std::pair<std::string, int32_t> outputOf(ChildProcessOptions options) {
    options.output = ChildProcessOptions::Stream::pipe;
    std::error_code error;
    auto child = ChildProcess::spawn(options, error);
    if (!child) return {"spawn failed: " + error.message(), -1};
    std::string output;
    pollfd p{child->output().get(), POLLIN, 0};
    while (::poll(&p, 1, 30000) > 0) {
        char chunk[512];
        const ssize_t n = ::read(p.fd, chunk, sizeof chunk);
        if (n <= 0) break;
        output.append(chunk, static_cast<size_t>(n));
    }
    return {output, child->reap()};
}

// The child starts with nothing of ours it was not given, whatever state
// the starting thread is in: no blocked or ignored signal, no descriptor but
// the three standard ones (those not asked for as pipes on /dev/null), and
// in the folder it was given.
TEST(ChildProcessTests, TheChildStartsWithNothingOfOursItWasNotGiven) {
    TempFolder folder;
    // The starting thread blocks SIGUSR1, the process ignores SIGUSR2 (and
    // SIGPIPE, as every spawn makes it), and a descriptor far up is open
    // without close-on-exec.
    sigset_t usr1, previousMask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, &previousMask), 0);
    struct sigaction ignore = {};
    struct sigaction previousUsr2 = {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGUSR2, &ignore, &previousUsr2), 0);
    const int stray = ::fcntl(STDERR_FILENO, F_DUPFD, 1500);
    ASSERT_GE(stray, 1500);

    const struct {
        const char* guarantee;
        std::string script;
        std::optional<std::filesystem::path> directory;
        std::string expected;
    } cases[] = {
        {"an empty signal mask", "exec grep SigBlk /proc/self/status", {}, "SigBlk:\t0000000000000000\n"},
        {"no ignored signal", "exec grep SigIgn /proc/self/status", {}, "SigIgn:\t0000000000000000\n"},
        {"the three standard descriptors only",
         "for n in 0 1 2 3 4 5 6 7 8 9 1500; do if [ -e /proc/$$/fd/$n ]; then printf '%s ' $n; fi; done",
         {},
         "0 1 2 "},
        {"input and error on /dev/null", "readlink /proc/$$/fd/0 /proc/$$/fd/2", {}, "/dev/null\n/dev/null\n"},
        {"the folder it was given", "pwd -P", folder.path(), folder.path().string() + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guarantee);
        ChildProcessOptions options = shell(c.script);
        options.currentDirectory = c.directory;
        const auto [output, status] = outputOf(options);
        EXPECT_EQ(output, c.expected);
        EXPECT_EQ(status, 0);
    }

    ::close(stray);
    ::sigaction(SIGUSR2, &previousUsr2, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

// Counts the runs of this process's fork handlers (registered once).
std::atomic<int> forkHandlerRuns{0};
void countForkHandlerRun() { ++forkHandlerRuns; }

// Minor page faults of the calling thread so far.
long minorFaultsOfThisThread() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Starting a child duplicates nothing of this process: a fork would run the
// fork handlers and write-protect every page it shares with the child, so
// that the first write to each page afterwards faults, even once the child
// has called exec.
TEST(ChildProcessTests, StartingAChildCopiesNoPageOfOursAndRunsNoForkHandler) {
    static const int registered = ::pthread_atfork(countForkHandlerRun, nullptr, nullptr);
    ASSERT_EQ(registered, 0);
    constexpr size_t kBytes = 64 << 20;
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    void* memory = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    ::madvise(memory, kBytes, MADV_NOHUGEPAGE);  // one fault per page, not per 2 MiB
    auto* bytes = static_cast<volatile char*>(memory);
    for (size_t offset = 0; offset < kBytes; offset += page) bytes[offset] = 1;

    const int handlerRunsBefore = forkHandlerRuns.load();
    const auto [output, status] = outputOf(shell("echo started"));
    EXPECT_EQ(output, "started\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(forkHandlerRuns.load(), handlerRunsBefore) << "the fork handlers ran: the child was forked";

    const long faultsBefore = minorFaultsOfThisThread();
    for (size_t offset = 0; offset < kBytes; offset += page) bytes[offset] = 2;
    const long faults = minorFaultsOfThisThread() - faultsBefore;
    const long pages = static_cast<long>(kBytes / page);
    EXPECT_LT(faults, pages / 10) << faults << " of " << pages
                                  << " pages faulted at their next write: they were shared with a forked child";
    ::munmap(memory, kBytes);
}

// Starts that fail, before the exec or at it, leave no process and no
// descriptor of ours behind; nor do children that ran and were reaped.
TEST(ChildProcessTests, StartsLeaveNoDescriptorOrProcessBehind) {
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator{});
    };
    TempFolder folder;
    TempFolder::write(folder / "not-executable", "#!/bin/sh\n");
    const auto before = openDescriptors();
    const struct {
        const char* what;
        std::filesystem::path executable;
        std::optional<std::filesystem::path> directory;
        std::errc error;
    } failures[] = {
        {"no such program", "/nonexistent/program", {}, std::errc::no_such_file_or_directory},
        {"not executable", folder / "not-executable", {}, std::errc::permission_denied},
        {"no such folder", "/bin/true", "/nonexistent/folder", std::errc::no_such_file_or_directory},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        ChildProcessOptions options;
        options.executable = f.executable;
        options.currentDirectory = f.directory;
        options.input = options.output = options.error = ChildProcessOptions::Stream::pipe;
        std::error_code error;
        EXPECT_FALSE(ChildProcess::spawn(options, error));
        EXPECT_EQ(error, f.error) << error.message();
    }
    for (int run = 0; run < 3; ++run) EXPECT_EQ(outputOf(shell("echo ran")).first, "ran\n");
    EXPECT_EQ(openDescriptors(), before);
    // An ended child not yet reaped, looked at without reaping it.
    siginfo_t info{};
    const int waited = ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT);
    EXPECT_TRUE(waited == -1 || info.si_pid == 0) << "a child was left unreaped: " << info.si_pid;
}

// A temporary folder holding a script `korvid-detached-probe` that writes
// its process id, then ends once the file "go" appears beside it.
class DetachedLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvid-detached-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        std::ofstream(folder / "korvid-detached-probe")
            << "#!/bin/sh\n"
               "echo $$ > \"$(dirname \"$0\")/pid.tmp\"\n"
               "mv \"$(dirname \"$0\")/pid.tmp\" \"$(dirname \"$0\")/pid\"\n"
               "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.05; done\n";
        std::filesystem::permissions(folder / "korvid-detached-probe", std::filesystem::perms::owner_all);
        if (const char* path = std::getenv("PATH")) oldPath = path;
        ::setenv("PATH", (folder.string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        std::ofstream(folder / "go");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::string oldPath;
};

TEST_F(DetachedLaunchTest, RunsFromPathInItsOwnGroupAndIsReapedWhenItEnds) {
    ASSERT_FALSE(ChildProcess::launchDetached({"korvid-detached-probe", "an argument"}));
    pid_t pid = -1;
    ASSERT_TRUE(eventually([&] { return (std::ifstream(folder / "pid") >> pid).good(); }));
    EXPECT_EQ(::getpgid(pid), pid);
    EXPECT_EQ(::kill(pid, 0), 0) << "nothing may end it before it ends itself";

    std::ofstream(folder / "go");
    // A zombie keeps its /proc entry until reaped.
    EXPECT_TRUE(eventually([&] { return !isReapable(pid); })) << "the ended program was never reaped";
}

TEST_F(DetachedLaunchTest, ProgramsThatCannotStartGiveTheReason) {
    const struct {
        std::vector<std::string> arguments;
        std::errc error;
    } cases[] = {
        {{}, std::errc::invalid_argument},
        {{""}, std::errc::no_such_file_or_directory},
        {{"korvid-no-such-program"}, std::errc::no_such_file_or_directory},
        {{"/nonexistent/program"}, std::errc::no_such_file_or_directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        EXPECT_EQ(ChildProcess::launchDetached(c.arguments), c.error);
    }
    // A folder in PATH is no program.
    std::filesystem::create_directory(folder / "korvid-a-folder");
    EXPECT_EQ(ChildProcess::findProgram("korvid-a-folder"), std::nullopt);
    EXPECT_EQ(ChildProcess::findProgram("korvid-detached-probe"), folder / "korvid-detached-probe");
}

}  // namespace

}  // namespace ChildProcessTests
