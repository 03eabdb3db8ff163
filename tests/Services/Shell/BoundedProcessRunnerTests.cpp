#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Shell/BoundedProcessRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

using BoundedProcessRunner::Output;
using BoundedProcessRunner::Request;

Request shell(const std::string& script, int64_t outputLimit = 65536, double timeout = 10) {
    Request r;
    r.executable = "/bin/sh";
    r.arguments = {"-c", script};
    r.outputLimit = outputLimit;
    r.timeout = timeout;
    return r;
}

struct RunCase {
    const char* name;
    Request request;
    std::string expectedOutput;
    std::optional<int32_t> expectedStatus;  // absent where the moment of exit decides it
    bool truncated;
    bool timedOut;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class BoundedProcessRunnerCases : public ::testing::TestWithParam<RunCase> {};

TEST_P(BoundedProcessRunnerCases, Runs) {
    const RunCase& c = GetParam();
    Output out = BoundedProcessRunner::runBlocking(c.request);
    EXPECT_EQ(out.stdout, c.expectedOutput);
    if (c.expectedStatus) {
        EXPECT_EQ(out.status, *c.expectedStatus);
    }
    EXPECT_EQ(out.truncated, c.truncated);
    EXPECT_EQ(out.timedOut, c.timedOut);
}

Request withEnvironment() {
    Request r = shell("printf '%s|%s' \"$HOME\" \"$KORVID_TEST_EXTRA\"");
    r.environment = {{"HOME", "/replaced"}, {"KORVID_TEST_EXTRA", "added"}};
    return r;
}

Request inDirectory() {
    Request r = shell("pwd");
    r.currentDirectory = "/";
    return r;
}

Request missingProgram() {
    Request r;
    r.executable = "/nonexistent/korvid-no-such-program";
    return r;
}

Request notExecutable() {
    Request r;
    r.executable = "/etc/hostname";
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    BoundedProcessRunnerTests, BoundedProcessRunnerCases,
    ::testing::Values(
        RunCase{"ExactlyTheCapIsKept", shell("printf abcd", 4), "abcd", 0, false, false},
        RunCase{"OverTheCapWhileRunningIsCutFlaggedAndTerminated", shell("printf abcde; exec sleep 30", 4), "abcd",
                SIGTERM, true, false},
        RunCase{"ZeroCapFlagsAnyOutput", shell("echo x; exec sleep 30", 0), "", SIGTERM, true, false},
        RunCase{"BytesPastTheCapAreAlwaysFlagged", shell("head -c 100 /dev/zero", 10), std::string(10, '\0'),
                std::nullopt, true, false},
        RunCase{"StandardErrorIsNotOutput", shell("echo out; echo err >&2"), "out\n", 0, false, false},
        RunCase{"ExitCodePassesThrough", shell("echo partial; exit 3"), "partial\n", 3, false, false},
        RunCase{"GivenEnvironmentReplacesInherited", withEnvironment(), "/replaced|added", 0, false, false},
        RunCase{"WorkingDirectory", inDirectory(), "/\n", 0, false, false},
        RunCase{"ChildSignalsHaveDefaultDispositions", shell("kill -PIPE $$; echo survived"), "", SIGPIPE, false,
                false},
        RunCase{"IgnoringTerminationMeansKillAfterGrace", shell("trap '' TERM; sleep 30; echo late", 65536, 0.2), "",
                SIGKILL, false, true},
        RunCase{"EndingBeforeTheTimeoutIsNotATimeout", shell("echo quick", 65536, 0.3), "quick\n", 0, false, false},
        RunCase{"MissingProgram", missingProgram(), "", -1, false, false},
        RunCase{"NotExecutable", notExecutable(), "", -1, false, false}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST(BoundedProcessRunnerTests, GrandchildHoldingThePipeCannotOutlastTheTimeout) {
    auto started = std::chrono::steady_clock::now();
    Output out = BoundedProcessRunner::runBlocking(shell("sleep 30 & head -c 10 /dev/zero", 65536, 1.0));
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(elapsed, 3.0);
    EXPECT_EQ(out.stdout, std::string(10, '\0'));
    EXPECT_EQ(out.status, 0);
    EXPECT_TRUE(out.timedOut);
}

TEST(BoundedProcessRunnerTests, CancelStopsTheRunLikeATimeout) {
    std::atomic<bool> cancel{false};
    Request r = shell("echo started; trap '' TERM; sleep 30; echo late", 65536, 60);
    r.cancelled = [&] { return cancel.load(); };
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    auto started = std::chrono::steady_clock::now();
    Output out = BoundedProcessRunner::runBlocking(r);
    canceller.join();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 10.0);
    EXPECT_TRUE(out.cancelled);
    EXPECT_FALSE(out.timedOut);
    EXPECT_EQ(out.status, SIGKILL);  // it ignored SIGTERM
    EXPECT_EQ(out.stdout, "started\n");
}

TEST(BoundedProcessRunnerTests, ACancelCheckThatStaysFalseChangesNothing) {
    Request r = shell("echo done; exit 2");
    int checks = 0;
    r.cancelled = [&] { return ++checks < 0; };
    Output out = BoundedProcessRunner::runBlocking(r);
    EXPECT_FALSE(out.cancelled);
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.stdout, "done\n");
    EXPECT_GE(checks, 1);
}

TEST(BoundedProcessRunnerTests, ChildInheritsOnlyTheStandardDescriptors) {
    // A descriptor of ours without close-on-exec must still not reach the child.
    int opened = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(opened, 0);
    ASSERT_EQ(::dup2(opened, 200), 200);
    ::close(opened);
    Output out = BoundedProcessRunner::runBlocking(
        shell("for n in 0 1 2 3 4 5 6 7 8 9 200; do [ -e /proc/$$/fd/$n ] && echo $n; done"));
    ::close(200);
    EXPECT_EQ(out.stdout, "0\n1\n2\n");
}

TEST(BoundedProcessRunnerTests, MissingProgramReportsAtOnce) {
    auto started = std::chrono::steady_clock::now();
    Output out = BoundedProcessRunner::runBlocking(missingProgram());
    EXPECT_EQ(out.status, -1);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1.0);
}

TEST(BoundedProcessRunnerTests, AsynchronousRunDeliversOnTheMainQueue) {
    VirtualMainQueue queue;
    std::optional<Output> result;
    BoundedProcessRunner::run(shell("echo hi"), queue, [&](Output out) { result = std::move(out); });
    ASSERT_TRUE(queue.runUntil([&] { return result.has_value(); }, 10));
    EXPECT_EQ(result->stdout, "hi\n");
    EXPECT_EQ(result->status, 0);
}

}  // namespace
