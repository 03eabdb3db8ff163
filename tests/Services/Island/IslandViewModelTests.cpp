#include "Services/Island/IslandViewModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(IslandViewModelTests, AFreshModelIsAnEmptyCompactIslandAtFullOpacity) {
    const IslandViewModel model;
    EXPECT_EQ(model.contentPresentation.value(), IslandPresentation::compact);
    EXPECT_EQ(model.section.value(), std::nullopt);
    EXPECT_TRUE(model.sections.value().empty());
    EXPECT_EQ(model.contentOpacity.value(), 1.0);
    EXPECT_FALSE(model.isPinned.value());
    EXPECT_EQ(model.contentSize.value(), Size{});
    EXPECT_EQ(model.compactActivityID.value(), std::nullopt);
    EXPECT_EQ(model.compactWingWidth.value(), 0.0);
    EXPECT_EQ(model.buttonPlacement.value(), SectionButtonPlacement::sides);
    EXPECT_TRUE(model.satellites.value().empty());
    EXPECT_FALSE(model.satellitesShown.value());
    EXPECT_EQ(model.satelliteSize.value(), 30.0);
    EXPECT_EQ(model.profileSymbol.value(), "circle.grid.2x2");
    EXPECT_EQ(model.profileName.value(), std::nullopt);
    EXPECT_EQ(model.activityCount.value(), 0);
    EXPECT_TRUE(model.badges.value().empty());
}

TEST(IslandViewModelTests, WillChangeFiresBeforeEveryAssignmentWhileTheOldValueIsStored) {
    IslandViewModel model;
    std::vector<std::string> seen;
    Cancellable will = model.objectWillChange().sink(
        [&](auto) { seen.push_back("will:" + std::to_string(model.contentOpacity.value()).substr(0, 3)); });
    Cancellable did =
        model.contentOpacity.sink([&](double v) { seen.push_back("value:" + std::to_string(v).substr(0, 3)); });
    seen.clear();

    model.contentOpacity.set(0.5);
    model.contentOpacity.set(0.5);  // equal values are announced too
    model.section.set("music");
    EXPECT_EQ(seen, (std::vector<std::string>{"will:1.0", "value:0.5", "will:0.5", "value:0.5", "will:0.5"}));
}

TEST(IslandViewModelTests, SatelliteButtonsThatDifferOnlyInTheirCentreAreDifferent) {
    const SatelliteButton a{{"music", "Music", "music.note"}, SatelliteSide::left, 0, {10, 20}};
    SatelliteButton b = a;
    EXPECT_EQ(a, b);
    b.center.y = 21;
    EXPECT_NE(a, b);
    EXPECT_EQ(b.id(), "music");
}

}  // namespace
