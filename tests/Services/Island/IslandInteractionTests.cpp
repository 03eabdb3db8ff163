#include "Services/Island/IslandInteraction.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Blockers = IslandInteraction::Blockers;

TEST(IslandInteractionTests, BeginsAreCountedAndTheLastEndLiftsTheBlocker) {
    IslandInteraction interaction;
    std::vector<Blockers> announced;
    Cancellable c = interaction.blockers().sink([&](const Blockers& b) { announced.push_back(b); });
    announced.clear();

    interaction.begin(CloseBlocker::textInput);
    interaction.begin(CloseBlocker::textInput);
    interaction.end(CloseBlocker::textInput);
    EXPECT_EQ(interaction.blockers().value(), Blockers{CloseBlocker::textInput}) << "two begins, one end";
    EXPECT_EQ(interaction.count(CloseBlocker::textInput), 1);
    EXPECT_EQ(announced.size(), 2u) << "every begin is announced, an end that lifts nothing is not";

    interaction.end(CloseBlocker::textInput);
    EXPECT_TRUE(interaction.blockers().value().empty());
    EXPECT_EQ(announced.size(), 3u);

    interaction.end(CloseBlocker::menu);  // an end without a begin
    EXPECT_EQ(interaction.count(CloseBlocker::menu), 0);
    EXPECT_EQ(announced.size(), 3u);
    interaction.begin(CloseBlocker::menu);
    EXPECT_EQ(interaction.blockers().value(), Blockers{CloseBlocker::menu}) << "the stray end was not banked";
}

TEST(IslandInteractionTests, TextInputHoldsAgainstHoverOnlyAndTheButtonAddsDrag) {
    IslandInteraction interaction;
    interaction.begin(CloseBlocker::textInput);
    EXPECT_EQ(interaction.hoverCloseBlockers(false), Blockers{CloseBlocker::textInput});
    EXPECT_TRUE(interaction.clickOutsideBlockers().empty()) << "a click elsewhere still closes";

    {
        Cancellable popover = interaction.hold(CloseBlocker::popover);
        EXPECT_EQ(interaction.clickOutsideBlockers(), Blockers{CloseBlocker::popover});
        EXPECT_EQ(interaction.hoverCloseBlockers(true),
                  (Blockers{CloseBlocker::drag, CloseBlocker::textInput, CloseBlocker::popover}));
    }
    EXPECT_EQ(interaction.blockers().value(), Blockers{CloseBlocker::textInput}) << "the hold ended with its handle";
    EXPECT_FALSE(interaction.blockers().value().contains(CloseBlocker::drag)) << "drag is never stored";
}

}  // namespace
