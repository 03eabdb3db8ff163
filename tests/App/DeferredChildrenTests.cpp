// Children held until the island's window is up: their services start them
// as ever and see a child that has not answered yet until the gate opens.

#include "App/DeferredChildren.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "tests/Services/Music/NowPlayingTestBench.h"
#include "tests/Services/Shell/ScriptedChildren.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kLatest = 5.0;

LineStreamChild::Spec program(const std::string& executable = "/bin/sh") { return {executable, {}, {}, 1024}; }

class DeferredChildrenTest : public ::testing::Test {
protected:
    // A child of the gate over the scripted ones, recording its exits.
    std::unique_ptr<LineStreamChild> make(const std::string& executable = "/bin/sh") {
        return factory(
            program(executable), [](const std::string&) {}, [this](int32_t status) { exits.push_back(status); });
    }

    VirtualMainQueue queue;
    ScriptedChildren scripted{queue};
    DeferredChildren gate{queue, kLatest};
    LineStreamChild::Factory factory = gate.factory(scripted.factory());
    std::vector<int32_t> exits;
};

TEST_F(DeferredChildrenTest, StartsAreHeldUntilOpenedThenMadeInOrderWithTheLinesSentMeanwhile) {
    auto first = make();
    auto second = make();
    ASSERT_FALSE(first->start());
    ASSERT_FALSE(second->start());
    first->send("refresh");
    EXPECT_FALSE(scripted.children[0]->started);
    EXPECT_FALSE(scripted.children[1]->started);
    EXPECT_EQ(first->pid(), 0) << "no process yet";

    gate.open();
    EXPECT_TRUE(gate.isOpen());
    ASSERT_TRUE(scripted.children[0]->started && scripted.children[1]->started);
    EXPECT_EQ(scripted.children[0]->sent, std::vector<std::string>{"refresh"});
    EXPECT_NE(first->pid(), 0);
    first->send("again");
    EXPECT_EQ(scripted.children[0]->sent, (std::vector<std::string>{"refresh", "again"}));

    auto later = make();
    ASSERT_FALSE(later->start());
    EXPECT_TRUE(scripted.children[2]->started) << "once open, a child starts at once";
    EXPECT_TRUE(later->start()) << "a second start is refused";
}

TEST_F(DeferredChildrenTest, StartsThatCannotBeMadeAreRefusedAtOnceOrReportedAsTheChildsExit) {
    // A program that is not there is refused when started, as ever.
    auto missing = make("/nonexistent/program");
    EXPECT_EQ(missing->start(), std::errc::no_such_file_or_directory);

    // A start that fails once made is the child's exit with status -1...
    auto failing = make();
    ASSERT_FALSE(failing->start());
    // ...unless its owner stopped or dropped it before: that one is never made.
    auto stopped = make();
    ASSERT_FALSE(stopped->start());
    stopped->stop();
    auto dropped = make();
    ASSERT_FALSE(dropped->start());
    dropped.reset();

    scripted.startError = std::make_error_code(std::errc::resource_unavailable_try_again);
    gate.open();
    EXPECT_TRUE(exits.empty()) << "the exit comes through the queue, as every exit does";
    queue.runDue();
    EXPECT_EQ(exits, std::vector<int32_t>{-1});
    EXPECT_TRUE(scripted.children[2]->stopped);
    EXPECT_FALSE(scripted.children[2]->started);
}

TEST_F(DeferredChildrenTest, AnIslandThatNeverShowsHoldsNothingBackPastTheBound) {
    auto child = make();
    ASSERT_FALSE(child->start());
    queue.advance(kLatest - 0.5);
    EXPECT_FALSE(scripted.last().started);
    queue.advance(0.5);
    EXPECT_TRUE(gate.isOpen());
    EXPECT_TRUE(scripted.last().started);
}

// The now-playing host held for the island's window: its start is logged
// once its process runs, with that process's id, and not while it waits (nor
// for a host stopped before it ran).
class DeferredNowPlayingHost : public NowPlayingTestBench {
protected:
    void SetUp() override {
        NowPlayingTestBench::SetUp();
        // The gate refuses at once a program it could not start.
        std::filesystem::permissions(configuration.adapter.host, std::filesystem::perms::owner_all);
        childFactory = gate.factory(children.factory());
    }

    std::vector<std::string> startLines() const {
        std::vector<std::string> lines = music();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& line) { return !line.starts_with("Adapter started"); }),
                    lines.end());
        return lines;
    }
    static std::string startLine(const ScriptedChildren::Child& child) {
        return "Adapter started pid=" + std::to_string(child.pid);
    }

    DeferredChildren gate{queue, kLatest};
};

TEST_F(DeferredNowPlayingHost, ItsStartIsLoggedWithItsPidOnceItRuns) {
    NowPlayingService& nowPlaying = started();
    ASSERT_EQ(children.children.size(), 1u);
    EXPECT_FALSE(children.last().started);
    EXPECT_EQ(startLines(), std::vector<std::string>{}) << "no process runs yet";

    gate.open();
    ASSERT_TRUE(children.last().started);
    EXPECT_EQ(startLines(), std::vector<std::string>{startLine(children.last())});

    // A host that ends is started again at once, and logged with its own id.
    children.exit(children.children.back(), 1);
    queue.advance(10);
    ASSERT_EQ(children.children.size(), 2u);
    EXPECT_EQ(startLines(),
              (std::vector<std::string>{startLine(*children.children[0]), startLine(*children.children[1])}));
    nowPlaying.stop();
}

TEST_F(DeferredNowPlayingHost, AHostStoppedBeforeItRanIsNotLogged) {
    started().stop();
    ASSERT_EQ(children.children.size(), 1u);
    gate.open();
    EXPECT_FALSE(children.last().started);
    EXPECT_EQ(startLines(), std::vector<std::string>{});
}

}  // namespace
