// The satellite section buttons of the island controller: placement, hit and
// hover areas, and the drag preview and drop.

#include "tests/Services/Island/IslandControllerTestBench.h"

namespace {

using namespace IslandControllerTesting;

class IslandControllerSatellitesTests : public IslandControllerBench {
protected:
    // Full, pinned, on home: the island is (122, 3, 480, 192) in overlay coordinates.
    void openFull() {
        start();
        controller->send(IslandEvent::click());
        queue.advance(0.1);
    }

    const std::vector<SatelliteButton>& satellites() { return controller->model().satellites.value(); }

    const SatelliteButton& button(const std::string& id) {
        for (const SatelliteButton& b : satellites())
            if (b.id() == id) return b;
        throw std::runtime_error("no satellite " + id);
    }
};

TEST_F(IslandControllerSatellitesTests, OpeningShowsTheButtonsUnderTheIslandAfterAMoment) {
    start();
    EXPECT_FALSE(controller->model().satellitesShown.value());
    EXPECT_TRUE(controller->satelliteHitRects().empty());
    controller->send(IslandEvent::click());
    ASSERT_EQ(satellites().size(), 7u);
    EXPECT_FALSE(controller->model().satellitesShown.value());
    queue.advance(0.07);
    EXPECT_TRUE(controller->model().satellitesShown.value());

    // One row of seven under the island, centred on it.
    const SatelliteButton& first = button("home");
    EXPECT_EQ(first.side, SatelliteSide::under);
    EXPECT_EQ(first.center, (Point{272, 215}));
    EXPECT_EQ(button("notes").center, (Point{452, 215}));
    const std::vector<Rect> hits = controller->satelliteHitRects();
    ASSERT_EQ(hits.size(), 7u);
    EXPECT_EQ(hits[0], Rect(first.center.x - 14, first.center.y - 14, 28, 28));

    // The hover area joins the island to the far edge of the rows, in screen coordinates.
    const std::vector<Rect> areas = controller->satelliteScreenBounds();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], Rect(720, 849, 480, 38));

    // Closing hides them at once and keeps their places.
    const std::vector<SatelliteButton> placed = satellites();
    controller->send(IslandEvent::escape());
    EXPECT_FALSE(controller->model().satellitesShown.value());
    EXPECT_EQ(satellites(), placed);
    EXPECT_TRUE(controller->satelliteScreenBounds().empty());
}

TEST_F(IslandControllerSatellitesTests, ASectionAProfileListsTwiceHasOneButton) {
    openFull();
    profiles().update(IslandProfile{
        "twice", "Twice", "star", std::vector<std::string>{"notes", "calendar", "notes"}, std::nullopt, {}});
    profiles().choose("twice");
    queue.advance(0.2);
    std::vector<std::string> tabs;
    for (const SectionDescriptor& d : controller->model().sections.value()) tabs.push_back(d.id);
    EXPECT_EQ(tabs, (std::vector<std::string>{"notes", "calendar", "notes"}));
    std::vector<std::string> buttons;
    for (const SatelliteButton& b : satellites()) buttons.push_back(b.id());
    EXPECT_EQ(buttons, (std::vector<std::string>{"notes", "calendar"}));
}

TEST_F(IslandControllerSatellitesTests, PlacementsOtherThanSidesHaveNoButtons) {
    openFull();
    settings->buttonPlacement.set(SectionButtonPlacement::inside);
    queue.runDue();
    EXPECT_TRUE(satellites().empty());
    EXPECT_EQ(controller->model().buttonPlacement.value(), SectionButtonPlacement::inside);
    EXPECT_TRUE(controller->satelliteHitRects().empty());
    EXPECT_TRUE(controller->satelliteScreenBounds().empty());
    settings->buttonPlacement.set(SectionButtonPlacement::sides);
    queue.advance(0.1);
    EXPECT_EQ(satellites().size(), 7u);
    EXPECT_TRUE(controller->model().satellitesShown.value());
}

TEST_F(IslandControllerSatellitesTests, StoredSidesPlaceColumnsAndTheOverflowGoesUnder) {
    settings->sectionSides.set({{"home", SatelliteSide::left},
                                {"music", SatelliteSide::left},
                                {"shelf", SatelliteSide::left},
                                {"clipboard", SatelliteSide::left},
                                {"timer", SatelliteSide::left},
                                {"calendar", SatelliteSide::left},
                                {"notes", SatelliteSide::right}});
    openFull();
    // The column holds (192 - 26 + 6) / 30 = 5 buttons beside the island.
    EXPECT_EQ(button("home").side, SatelliteSide::left);
    EXPECT_EQ(button("home").center, (Point{122 - 8 - 12, 3 + 26 + 12}));
    EXPECT_EQ(button("timer").side, SatelliteSide::left);
    EXPECT_EQ(button("calendar").side, SatelliteSide::under);
    EXPECT_EQ(button("notes").center, (Point{122 + 480 + 8 + 12, 3 + 26 + 12}));
    EXPECT_EQ(controller->satelliteScreenBounds().size(), 3u);
}

TEST_F(IslandControllerSatellitesTests, DraggingTimerToTheLeftStoresItsSideAndAMergedOrder) {
    settings->disabledSections.set({"music"});
    openFull();
    int assignments = 0;
    Cancellable watch = controller->model().satellites.sink([&](const auto&) { ++assignments; });
    assignments = 0;

    const Point left{60, 100};
    controller->satelliteDragMoved("timer", left);
    EXPECT_EQ(assignments, 1);
    EXPECT_EQ(button("timer").side, SatelliteSide::left) << "the preview";
    EXPECT_EQ(controller->dragPreviewKey(), "home,shelf,clipboard,calendar,notes,timer|left");
    controller->satelliteDragMoved("timer", {62, 120});  // the same arrangement
    EXPECT_EQ(assignments, 1);

    controller->satelliteDropped("timer", left);
    EXPECT_EQ(settings->sectionSides.value(), (SatelliteReorder::SideMap{{"timer", SatelliteSide::left}}));
    EXPECT_EQ(settings->sectionOrder.value(),
              (std::vector<std::string>{"home", "music", "shelf", "clipboard", "calendar", "notes", "timer"}));
    EXPECT_FALSE(controller->dragBaseline());
    EXPECT_FALSE(controller->dragPreviewKey());
    queue.runDue();
    EXPECT_EQ(button("timer").side, SatelliteSide::left);
    EXPECT_EQ(button("timer").center, (Point{122 - 8 - 12, 3 + 26 + 12}));
}

TEST_F(IslandControllerSatellitesTests, ADropUnderTheIslandLandsBeforeTheButtonRightOfThePoint) {
    openFull();
    // The row: home music shelf clipboard timer calendar notes; notes dropped just left of shelf's centre.
    const Point shelf = button("shelf").center;
    const auto target = controller->dropTarget("notes", {shelf.x - 3, shelf.y + 2});
    ASSERT_TRUE(target);
    EXPECT_EQ(target->first,
              (std::vector<std::string>{"home", "music", "notes", "shelf", "clipboard", "timer", "calendar"}));
    EXPECT_EQ(target->second.at("notes"), SatelliteSide::under);
}

TEST_F(IslandControllerSatellitesTests, ClosingDuringADragForgetsIt) {
    openFull();
    controller->satelliteDragMoved("timer", {60, 100});
    ASSERT_TRUE(controller->dragBaseline());
    controller->send(IslandEvent::escape());
    EXPECT_FALSE(controller->dragBaseline());
    EXPECT_FALSE(controller->dragPreviewKey());
    EXPECT_TRUE(settings->sectionSides.value().empty()) << "nothing stored";
}

}  // namespace
