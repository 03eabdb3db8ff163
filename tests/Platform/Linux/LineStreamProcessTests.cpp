#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/LineStreamProcess.h"

#include "FailingPoll.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Runs a `sh -c` child and records what reaches the main queue, in order:
// "line:<text>" and "exit:<status>".
class LineStreamProcessTests : public ::testing::Test {
protected:
    std::unique_ptr<LineStreamProcess> make(const std::string& script, int64_t maxLineBytes = 1 << 20,
                                            std::map<std::string, std::string> environment = {}) {
        return std::make_unique<LineStreamProcess>(
            "/bin/sh", std::vector<std::string>{"-c", script}, std::move(environment), maxLineBytes, queue_,
            [this](const std::string& line) { events_.push_back("line:" + line); },
            [this](int32_t status) { events_.push_back("exit:" + std::to_string(status)); });
    }

    // The deadline only bounds a hang.
    bool waitFor(const std::function<bool()>& condition) { return queue_.runUntil(condition, 30); }
    bool waitForEvents(size_t count) {
        return waitFor([&] { return events_.size() >= count; });
    }
    bool sawExit() const {
        for (const auto& e : events_)
            if (e.rfind("exit:", 0) == 0) return true;
        return false;
    }

    // A zombie counts as gone: whoever reaps orphans may take its time.
    static bool processExists(pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        if (!std::getline(stat, text)) return false;
        auto close = text.rfind(')');
        return close == std::string::npos || text.size() < close + 3 || text[close + 2] != 'Z';
    }

    VirtualMainQueue queue_;
    std::vector<std::string> events_;
};

TEST_F(LineStreamProcessTests, EchoChildAnswersSend) {
    auto p = make("while read -r line; do echo \"got $line\"; done");
    ASSERT_FALSE(p->start());
    p->send("refresh");
    p->send("play now");
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(events_, (std::vector<std::string>{"line:got refresh", "line:got play now"}));
}

TEST_F(LineStreamProcessTests, ChildEndingOnItsOwnDeliversEveryLineBeforeTheExit) {
    const struct {
        const char* script;
        std::vector<std::string> expected;
    } cases[] = {
        {"echo one; echo two; exit 7", {"line:one", "line:two", "exit:7"}},
        {"printf 'done\\nunfinished'", {"line:done", "exit:0"}},
        {"echo bye; kill -9 $$", {"line:bye", "exit:9"}},
        {"echo \"$KORVID_NP_MODE\"", {"line:watch", "exit:0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        events_.clear();
        auto p = make(c.script, 1 << 20, {{"KORVID_NP_MODE", "watch"}});
        ASSERT_FALSE(p->start());
        ASSERT_TRUE(waitFor([&] { return sawExit(); }));
        EXPECT_EQ(events_, c.expected);
    }
}

TEST_F(LineStreamProcessTests, LastLinesOfABurstAreNotLost) {
    auto p = make("seq 1 20000");
    ASSERT_FALSE(p->start());
    ASSERT_TRUE(waitFor([&] { return sawExit(); }));
    ASSERT_EQ(events_.size(), 20001u);
    EXPECT_EQ(events_[19999], "line:20000");
    EXPECT_EQ(events_.back(), "exit:0");
}

TEST_F(LineStreamProcessTests, OverlongLinesAreDroppedAndCounted) {
    auto p = make("printf 'abcde\\nok\\nabcd\\n'", 4);
    ASSERT_FALSE(p->start());
    ASSERT_TRUE(waitFor([&] { return sawExit(); }));
    EXPECT_EQ(events_, (std::vector<std::string>{"line:ok", "line:abcd", "exit:0"}));
    EXPECT_EQ(p->droppedLines(), 1);
}

TEST_F(LineStreamProcessTests, StopEndsAChildThatIgnoresTerminationWithoutAnExitReport) {
    // The loop's sleeps inherit the ignored SIGTERM too: only SIGKILL to the group ends them.
    auto p = make("trap '' TERM; echo $$; while :; do sleep 0.05; done");
    ASSERT_FALSE(p->start());
    ASSERT_TRUE(waitForEvents(1));
    const pid_t pid = std::stoi(events_[0].substr(5));
    p->stop();
    p->stop();
    p->send("ignored");
    p.reset();  // waits for the child
    EXPECT_FALSE(processExists(pid));
    queue_.advance(5);
    EXPECT_EQ(events_.size(), 1u) << "a stopped child reports no exit";
}

TEST_F(LineStreamProcessTests, DestroyingStopsTheChildAndItsGroup) {
    auto p = make("sleep 30 & echo $!; echo $$; wait");
    ASSERT_FALSE(p->start());
    ASSERT_TRUE(waitForEvents(2));
    const pid_t grandchild = std::stoi(events_[0].substr(5));
    const pid_t child = std::stoi(events_[1].substr(5));
    p.reset();
    EXPECT_FALSE(processExists(child));
    // The grandchild was signalled with the group; it dies without our help.
    EXPECT_TRUE(queue_.runUntil([&] { return !processExists(grandchild); }, 30));
    queue_.advance(5);
    EXPECT_FALSE(sawExit());
}

TEST_F(LineStreamProcessTests, SendNeverBlocksOnAChildThatDoesNotRead) {
    LogCapture log;
    auto p = make("exec sleep 30");
    ASSERT_FALSE(p->start());
    const std::string line(1024, 'x');
    for (int i = 0; i < 300; ++i) p->send(line);  // far more than a pipe and the queue hold
    auto messages = log.messages("music");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "helper input is full: dropped a line of 1025 bytes");
}

TEST_F(LineStreamProcessTests, SendAfterTheChildExitedDoesNothing) {
    auto p = make("exit 0");
    ASSERT_FALSE(p->start());
    ASSERT_TRUE(waitFor([&] { return sawExit(); }));
    p->send("late");
    p->send("later");
    EXPECT_EQ(events_, std::vector<std::string>{"exit:0"});
}

TEST_F(LineStreamProcessTests, StandardErrorIsLoggedPrivatelyFirst2048BytesOfValidText) {
    const struct {
        const char* script;
        std::optional<std::string> logged;
    } cases[] = {
        // One write each, so each arrives as one chunk.
        {"head -c 3000 /dev/zero | tr '\\0' e >&2", std::string(2048, 'e')},
        {"printf '\\377\\376\\n' >&2", std::nullopt},  // not UTF-8: not logged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        events_.clear();
        LogCapture log;
        auto p = make(c.script);
        ASSERT_FALSE(p->start());
        ASSERT_TRUE(waitFor([&] { return sawExit(); }));
        auto records = log.records();
        if (!c.logged) {
            EXPECT_TRUE(records.empty());
            continue;
        }
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].category, "music");
        EXPECT_EQ(records[0].level, LogLevel::error);
        EXPECT_EQ(records[0].message, "helper stderr: <private>");
        EXPECT_EQ(records[0].arguments.at(0), *c.logged);
    }
}

TEST_F(LineStreamProcessTests, LaunchFailureIsReturnedAndLeavesNothingRunning) {
    LineStreamProcess p(
        "/nonexistent/korvid-helper", {}, {}, 100, queue_, [](const std::string&) {},
        [](int32_t) { ADD_FAILURE() << "no exit for a child that never ran"; });
    EXPECT_EQ(p.start(), std::make_error_code(std::errc::no_such_file_or_directory));
    p.send("x");
    p.stop();
    EXPECT_EQ(p.start(), std::make_error_code(std::errc::operation_not_permitted));
    queue_.advance(1);
}

TEST_F(LineStreamProcessTests, ChildOutlivingTheQueueDeliversNothing) {
    char pattern[] = "/tmp/korvid-linestream-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path done = std::filesystem::path(pattern) / "done";
    auto queue = std::make_unique<VirtualMainQueue>();
    int delivered = 0;
    auto p = std::make_unique<LineStreamProcess>(
        "/bin/sh", std::vector<std::string>{"-c", "read -r go; echo one; echo two; touch '" + done.string() + "'"},
        std::map<std::string, std::string>{}, 100, *queue, [&](const std::string&) { ++delivered; },
        [&](int32_t) { ++delivered; });
    ASSERT_FALSE(p->start());
    queue.reset();
    p->send("go");
    for (int i = 0; i < 3000 && !std::filesystem::exists(done); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(done));
    p.reset();  // joins the reader: what it posted after the queue went went nowhere
    EXPECT_EQ(delivered, 0);
    std::filesystem::remove_all(pattern);
}

TEST_F(LineStreamProcessTests, AFailingPollKillsTheChildAndReportsItsExit) {
    LogCapture log;
    auto p = make("echo started; while :; do sleep 0.05; echo tick; done");
    ASSERT_FALSE(p->start());
    ASSERT_TRUE(waitForEvents(1));
    {
        FailingPolls failing(2);  // the reader's wait; a lone wait for the exit still works
        ASSERT_TRUE(waitFor([&] { return sawExit(); }));
    }
    EXPECT_EQ(events_.back(), "exit:" + std::to_string(SIGKILL));
    const auto messages = log.messages("music");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "Waiting on sh failed: Invalid argument");
}

}  // namespace
