#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/BoundedProcessRunner.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/TempFolder.h"

#include "FailingPoll.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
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
        // The timeouts leave the shell ample time to set its trap, however busy the machine.
        RunCase{"IgnoringTerminationMeansKillAfterGrace", shell("trap '' TERM; sleep 30; echo late", 65536, 2), "",
                SIGKILL, false, true},
        RunCase{"EndingBeforeTheTimeoutIsNotATimeout", shell("echo quick", 65536, 30), "quick\n", 0, false, false},
        RunCase{"MissingProgram", missingProgram(), "", -1, false, false},
        RunCase{"NotExecutable", notExecutable(), "", -1, false, false}),
    [](const ::testing::TestParamInfo<RunCase>& testCase) { return std::string(testCase.param.name); });

std::optional<pid_t> readPid(const std::filesystem::path& file) {
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    return std::nullopt;
}

// Alive and not a zombie.
bool isRunning(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

TEST(BoundedProcessRunnerTests, DescendantHoldingThePipeFromOutsideTheGroupIsAbandoned) {
    TempFolder folder;
    const auto pidFile = folder / "descendant";
    // The descendant leaves the group, so the group's signals miss it, and keeps standard output open.
    Output out = BoundedProcessRunner::runBlocking(
        shell("setsid sleep 30 & echo $! > '" + pidFile.string() + "'; head -c 10 /dev/zero", 65536, 0.5));
    const auto descendant = readPid(pidFile);
    ASSERT_TRUE(descendant);
    EXPECT_TRUE(isRunning(*descendant)) << "the run ended without waiting for the pipe to close";
    ::kill(*descendant, SIGKILL);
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

TEST(BoundedProcessRunnerTests, MissingProgramReportsWithoutWaitingForItsTimeout) {
    Request request = missingProgram();
    request.timeout = 3600;  // were it waited for, the test would hang
    EXPECT_EQ(BoundedProcessRunner::runBlocking(request).status, -1);
}

TEST(BoundedProcessRunnerTests, AsynchronousRunDeliversOnTheMainQueue) {
    VirtualMainQueue queue;
    std::optional<Output> result;
    Cancellable run = BoundedProcessRunner::run(shell("echo hi"), queue, [&](Output out) { result = std::move(out); });
    ASSERT_TRUE(queue.runUntil([&] { return result.has_value(); }, 30));
    EXPECT_EQ(result->stdout, "hi\n");
    EXPECT_EQ(result->status, 0);
}

// The completion carries `token`; once every copy of the completion is gone,
// the run's thread is done with it, delivered or not.
struct CompletionWatch {
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    bool released() const { return watch.expired(); }
};

TEST(BoundedProcessRunnerTests, RunOutlivingItsQueueDeliversNothing) {
    TempFolder folder;
    const auto fifo = folder / "go";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CompletionWatch completion;
    std::atomic<bool> delivered{false};
    Cancellable run;
    {
        VirtualMainQueue queue;
        run =
            BoundedProcessRunner::run(shell("read -r line < '" + fifo.string() + "'; echo done"), queue,
                                      [&delivered, token = std::move(completion.token)](Output) { delivered = true; });
    }
    // The queue is gone; now let the program finish and its result look for it.
    { std::ofstream(fifo) << "go\n"; }
    EXPECT_TRUE(eventually([&] { return completion.released(); }));
    EXPECT_FALSE(delivered);
}

TEST(BoundedProcessRunnerTests, CancellingKillsTheProgramAndDropsTheResult) {
    TempFolder folder;
    const auto pidFile = folder / "pid";
    VirtualMainQueue queue;
    CompletionWatch completion;
    bool delivered = false;
    Cancellable run =
        BoundedProcessRunner::run(shell("echo $$ > '" + pidFile.string() + "'; exec sleep 30", 65536, 3600), queue,
                                  [&delivered, token = std::move(completion.token)](Output) { delivered = true; });
    std::optional<pid_t> pid;
    ASSERT_TRUE(eventually([&] { return (pid = readPid(pidFile)).has_value(); }));
    run.cancel();
    EXPECT_TRUE(eventually([&] { return !isRunning(*pid); }));
    EXPECT_TRUE(eventually([&] { return completion.released(); }));
    queue.runDue();
    EXPECT_FALSE(delivered);
}

TEST(BoundedProcessRunnerTests, AFailingPollKillsTheProgramInsteadOfWaitingForever) {
    TempFolder folder;
    const auto ready = folder / "ready";
    VirtualMainQueue queue;
    std::optional<Output> result;
    Cancellable run = BoundedProcessRunner::run(
        shell("touch '" + ready.string() + "'; while :; do echo tick; sleep 0.05; done", 65536, 3600), queue,
        [&](Output out) { result = std::move(out); });
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(ready); }));
    LogCapture log;
    FailingPolls failing(2);  // the run's own wait; a lone wait for the exit still works
    ASSERT_TRUE(queue.runUntil([&] { return result.has_value(); }, 30));
    EXPECT_EQ(result->status, SIGKILL);
    EXPECT_FALSE(result->timedOut);
    ASSERT_EQ(log.messages("app").size(), 1u);
    EXPECT_EQ(log.messages("app")[0], "Waiting on sh failed: Invalid argument");
}

}  // namespace
