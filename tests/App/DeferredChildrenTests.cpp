// Children held until the island's window is up: their services start them
// as ever and see a child that has not answered yet until the gate opens.

#include "App/DeferredChildren.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "tests/Services/Shell/ScriptedChildren.h"

#include <gtest/gtest.h>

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

}  // namespace
