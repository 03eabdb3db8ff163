#include "Platform/Linux/ChildProcess.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/OrphanReaper.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <vector>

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
