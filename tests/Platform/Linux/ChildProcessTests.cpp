#include "Platform/Linux/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <poll.h>
#include <string>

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

}  // namespace
