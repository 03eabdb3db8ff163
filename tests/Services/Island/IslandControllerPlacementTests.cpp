// Screen choice, relocation, fullscreen concealment and the room left to
// Korvid's other windows of the island controller, and the display functions
// they use.

#include "tests/Services/Island/IslandControllerTestBench.h"

#include "IslandCore/Island/ScreenSpace.h"
#include "Platform/Fake/LogCapture.h"
#include "Services/Island/DisplayService.h"
#include "Services/Island/IslandInteraction.h"

namespace {

using namespace IslandControllerTesting;

constexpr int32_t kPlayer = 4100;

class IslandControllerPlacementTests : public IslandControllerBench {
protected:
    // A window of the player covering the first screen (window-system pixels).
    void playerFullscreen(Rect bounds = Rect(0, 0, 1920, 1080), int64_t layer = 0) {
        windows.setWindows(std::vector<WindowSample>{{kPlayer, layer, bounds, 7}});
        desktop.activate(kPlayer);
    }

    // A window of ours with this frame shown now, placed as the application
    // places it; its state stays until windowGone().
    WindowPlacement showWindow(Size frame) {
        const WindowPlacement placed = ownWindows.place(frame, Rect(0, 0, kScreenWidth, kScreenHeight));
        ownWindows.set({std::nullopt, false, placed.island});
        queue.runDue();
        return placed;
    }
    void windowGone() {
        ownWindows.set({});
        queue.runDue();
    }
    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& line : eventLines()) names.push_back(line["event"]);
        return names;
    }
};

TEST(DisplayServiceTests, ChoosesTheScreenByModePointerAndId) {
    const std::vector<ScreenInfo> screens{FakeScreens::screen("A", 10, Rect(0, 0, 1920, 1080)),
                                          FakeScreens::screen("B", 20, Rect(1920, 200, 1280, 800))};
    struct Case {
        DisplayMode mode;
        std::optional<uint32_t> id;
        Point pointer;
        std::optional<std::string> expected;
    };
    for (const Case& c : std::vector<Case>{
             {DisplayMode::automatic, 20, {2000, 300}, "A"},
             {DisplayMode::followCursor, std::nullopt, {2000, 300}, "B"},
             {DisplayMode::followCursor, std::nullopt, {2000, 100}, "A"},  // in the gap above B
             {DisplayMode::specific, 20, {0, 0}, "B"},
             {DisplayMode::specific, 99, {0, 0}, "A"},  // detached: as automatic
             {DisplayMode::specific, std::nullopt, {0, 0}, "A"},
         }) {
        const auto chosen = DisplayService::targetScreen(screens, c.mode, c.id, c.pointer);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->name, c.expected) << toString(c.mode);
    }
    EXPECT_FALSE(DisplayService::targetScreen({}, DisplayMode::automatic, std::nullopt, {}));
}

TEST(DisplayServiceTests, APlainScreenGetsAPillOrABarBelowItsTopEdge) {
    ScreenInfo screen = FakeScreens::screen("A", 10, Rect(0, 0, 1920, 1080), 2);
    const NotchMetrics pill = DisplayService::metrics(screen, 1080, true);
    EXPECT_TRUE(pill.pill);
    EXPECT_FALSE(pill.hasHardwareNotch);
    EXPECT_EQ(pill.notchRect, Rect(880, 1057, 160, 20));
    EXPECT_EQ(pill.backingScale, 2);

    // A 40-point top panel makes the bar as tall as the panel.
    screen.visibleFrame = Rect(0, 40, 1920, 1040);
    const NotchMetrics bar = DisplayService::metrics(screen, 1080, false);
    EXPECT_EQ(bar.notchRect, Rect(870, 1040, 180, 40));
}

TEST_F(IslandControllerPlacementTests, AnUnchangedScreenIsNotPlacedAgainAndANewOneIs) {
    start();
    clearProbe();
    screens.setScreens(screens.screens());  // same set
    queue.runDue();
    EXPECT_EQ(host->placements.size(), 1u);
    EXPECT_TRUE(probeLines().empty());

    LogCapture log;
    screens.setScreens({FakeScreens::screen("big", 2, Rect(0, 0, 2560, 1440))});
    queue.runDue();
    ASSERT_EQ(host->placements.size(), 2u);
    EXPECT_EQ(controller->model().notchSize.value(), Size(160, 20));
    EXPECT_EQ(controller->model().topInset.value(), 3);
    ASSERT_EQ(probeLines().size(), 1u);
    EXPECT_EQ(probeLines()[0]["kind"], "relocate");
    EXPECT_EQ(probeLines()[0]["silhouette"].get<std::vector<double>>(), (std::vector<double>{1200, 1417, 160, 20}));
    const auto lines = log.messages("display");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Placed island on big notch={{1200, 1417}, {160, 20}} hardware=false");
}

TEST_F(IslandControllerPlacementTests, AFullscreenWindowConcealsAfterTheHoldAndRevealsAtTheFirstCheck) {
    start();
    controller->send(IslandEvent::click());
    clearProbe();

    playerFullscreen();
    queue.runDue();
    queue.advance(0.5);
    EXPECT_EQ(presentation(), IslandPresentation::full) << "not yet at 0.5 s";
    queue.advance(0.16);
    EXPECT_EQ(presentation(), IslandPresentation::hidden);
    EXPECT_FALSE(controller->machine().isPinned());
    EXPECT_TRUE(controller->isConcealedForFullscreen());
    auto events = eventLines();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "conceal");
    EXPECT_EQ(events[0]["transition"], "dismiss");

    queue.advance(2);
    windows.setWindows(std::vector<WindowSample>{});
    desktop.activate(std::nullopt);
    queue.runDue();
    EXPECT_EQ(presentation(), IslandPresentation::compact);
    events = eventLines();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["event"], "unconceal");
    EXPECT_EQ(events[1]["transition"], "reveal");
}

TEST_F(IslandControllerPlacementTests, OnlyTheFrontmostNormalWindowCoveringTheIslandsScreenConceals) {
    screens.setScreens(
        {FakeScreens::screen("A", 1, Rect(0, 0, 1920, 1080)), FakeScreens::screen("B", 2, Rect(1920, 0, 1920, 1080))});
    start();
    struct Case {
        const char* what;
        WindowSample window;
        std::optional<int32_t> frontmost;
        bool conceals;
    };
    for (const Case& c : std::vector<Case>{
             {"fullscreen", {kPlayer, 0, Rect(0, 0, 1920, 1080), 7}, kPlayer, true},
             {"within a pixel", {kPlayer, 0, Rect(1, 0, 1920, 1079), 7}, kPlayer, true},
             {"two pixels short", {kPlayer, 0, Rect(0, 0, 1920, 1078), 7}, kPlayer, false},
             {"another layer", {kPlayer, WindowList::kFloatingLayer, Rect(0, 0, 1920, 1080), 7}, kPlayer, false},
             {"on the other screen", {kPlayer, 0, Rect(1920, 0, 1920, 1080), 7}, kPlayer, false},
             {"not frontmost", {kPlayer, 0, Rect(0, 0, 1920, 1080), 7}, 55, false},
             {"no frontmost", {kPlayer, 0, Rect(0, 0, 1920, 1080), 7}, std::nullopt, false},
         }) {
        windows.setWindows(std::vector<WindowSample>{c.window});
        desktop.activate(c.frontmost);
        queue.advance(1.5);
        EXPECT_EQ(controller->isConcealedForFullscreen(), c.conceals) << c.what;
        windows.setWindows(std::vector<WindowSample>{});
        desktop.activate(std::nullopt);
        queue.advance(1.5);
        ASSERT_FALSE(controller->isConcealedForFullscreen());
    }
    windows.setWindows(std::nullopt);  // unreadable
    desktop.activate(kPlayer);
    queue.advance(1.5);
    EXPECT_FALSE(controller->isConcealedForFullscreen());
}

TEST_F(IslandControllerPlacementTests, HideInFullscreenOffNeverConcealsAndRevealsAConcealedIsland) {
    start();
    playerFullscreen();
    queue.advance(1);
    ASSERT_EQ(presentation(), IslandPresentation::hidden);
    settings->hideInFullscreen.set(false);
    queue.runDue();
    EXPECT_EQ(presentation(), IslandPresentation::compact);
    desktop.activate(kPlayer);
    queue.advance(2);
    EXPECT_EQ(presentation(), IslandPresentation::compact);
}

TEST_F(IslandControllerPlacementTests, OurWindowsKeepClearOfTheIslandAsItIsAndAsItComesBack) {
    start();
    // Closed: the pill at the top of the screen, window-system coordinates.
    auto clearance = ownWindows.clearance();
    ASSERT_TRUE(clearance);
    EXPECT_EQ(clearance->workArea, Rect(0, 0, kScreenWidth, kScreenHeight));
    EXPECT_TRUE(clearance->open.isNull());
    const Rect closed = clearance->closed;
    EXPECT_NEAR(closed.midX(), 960, 1);
    EXPECT_LT(closed.maxY(), 40);

    // Pinned on a large section: the open outline and the buttons under it.
    controller->send(IslandEvent::click());
    controller->send(IslandEvent::selectSection("clipboard"));
    clearance = ownWindows.clearance();
    ASSERT_TRUE(clearance);
    const Rect open = clearance->open;
    const Rect panel = ScreenSpace::flipped(host->panelFrame(), kScreenHeight);
    EXPECT_NEAR(open.midX(), 960, 1);
    EXPECT_LT(open.minY(), 10);
    EXPECT_GT(open.maxY(), kScreenHeight - host->silhouetteRect().minY() - host->panelFrame().minY())
        << "the section buttons under the outline count";
    EXPECT_LT(open.maxY(), panel.maxY());
    EXPECT_EQ(clearance->closed, closed);

    // Made way for a window, the island is still where the next window keeps clear of.
    ASSERT_EQ(showWindow({782, 900}).island, WindowPlacement::Island::closes);
    ASSERT_EQ(presentation(), IslandPresentation::compact);
    clearance = ownWindows.clearance();
    ASSERT_TRUE(clearance);
    EXPECT_EQ(clearance->open, open);
    windowGone();
    ASSERT_EQ(presentation(), IslandPresentation::full);

    // Hidden for a fullscreen window, there is nothing to keep clear of.
    playerFullscreen();
    queue.advance(1);
    ASSERT_EQ(presentation(), IslandPresentation::hidden);
    clearance = ownWindows.clearance();
    ASSERT_TRUE(clearance);
    EXPECT_TRUE(clearance->open.isNull());
    EXPECT_TRUE(clearance->closed.isNull());

    controller->stop();
    EXPECT_FALSE(ownWindows.clearance());
}

TEST_F(IslandControllerPlacementTests, TheIslandMakesWayForAWindowWithNoRoomBesideItAndComesBackAsItWas) {
    using Island = WindowPlacement::Island;
    using P = IslandPresentation;
    struct Case {
        const char* name;
        // Brings the island into the state the window finds.
        std::function<void()> before;
        Size frame;
        Island island;
        P whileShown;
        // Whether the panel is on the screen while the window is.
        bool panelShown;
        P after;
        bool pinnedAfter;
        std::vector<std::string> events;
    };
    Cancellable dialog;
    const auto pinnedOn = [&](const char* section) {
        return [this, section] {
            controller->send(IslandEvent::click());
            controller->send(IslandEvent::selectSection(section));
        };
    };
    const Case cases[] = {
        {"pinned, room below it", pinnedOn("home"), {782, 521}, Island::stays, P::full, true, P::full, true, {}},
        {"pinned on a large section, no room below it",
         pinnedOn("clipboard"),
         {782, 900},
         Island::closes,
         P::compact,
         true,
         P::full,
         true,
         {"makeWay", "comeBack(\"clipboard\")"}},
        {"no room even below the closed island: off the screen as it is",
         pinnedOn("notes"),
         {782, 1060},
         Island::hides,
         P::full,
         false,
         P::full,
         true,
         {}},
        {"a dialog one of its views opened: it stays open, off the screen",
         [&] {
             pinnedOn("clipboard")();
             dialog = IslandInteraction::shared().hold(CloseBlocker::popover);
         },
         {782, 900},
         Island::closes,
         P::full,
         false,
         P::full,
         true,
         {}},
        {"open by hover: it closes and stays closed",
         [&] {
             moveOntoIsland();
             queue.advance(0.5);
         },
         {782, 1000},
         Island::closes,
         P::compact,
         true,
         P::compact,
         false,
         {"makeWay"}},
        {"closed: the window goes below it", [] {}, {782, 900}, Island::stays, P::compact, true, P::compact, false, {}},
        {"closed, no room even below it", [] {}, {782, 1060}, Island::hides, P::compact, false, P::compact, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        c.before();
        moveAway();
        queue.runDue();
        const auto section = controller->machine().selectedSection();
        clearProbe();

        EXPECT_EQ(toString(showWindow(c.frame).island), toString(c.island));
        EXPECT_EQ(toString(controller->islandForWindows()), toString(c.island));
        EXPECT_EQ(toString(presentation()), toString(c.whileShown));
        EXPECT_EQ(host->shown, c.panelShown);
        if (!c.panelShown) {
            // The pointer resting where the island is off the screen opens nothing.
            moveOntoIsland();
            queue.advance(1);
            moveAway();
            EXPECT_EQ(toString(presentation()), toString(c.whileShown));
        }
        dialog.cancel();
        windowGone();
        EXPECT_TRUE(host->shown);
        EXPECT_EQ(toString(presentation()), toString(c.after));
        EXPECT_EQ(controller->machine().isPinned(), c.pinnedAfter);
        EXPECT_EQ(controller->machine().selectedSection(), section);
        EXPECT_EQ(eventNames(), c.events);
        controller.reset();
    }
}

TEST_F(IslandControllerPlacementTests, AnIslandPinnedAgainOrConcealedMeanwhileStaysAsItIsWhenTheWindowGoes) {
    start();
    controller->send(IslandEvent::click());
    controller->send(IslandEvent::selectSection("clipboard"));
    ASSERT_EQ(showWindow({782, 900}).island, WindowPlacement::Island::closes);
    // The user pins it again on another section while the window shows.
    controller->send(IslandEvent::selectSection("music"));
    controller->send(IslandEvent::click());
    ASSERT_TRUE(controller->machine().isPinned());
    windowGone();
    EXPECT_EQ(presentation(), IslandPresentation::full);
    EXPECT_EQ(section(), "music");

    // A fullscreen window hides the island while the window shows: it stays hidden.
    controller->send(IslandEvent::selectSection("clipboard"));
    ASSERT_EQ(showWindow({782, 900}).island, WindowPlacement::Island::closes);
    playerFullscreen();
    queue.advance(1);
    ASSERT_EQ(presentation(), IslandPresentation::hidden);
    windowGone();
    EXPECT_EQ(presentation(), IslandPresentation::hidden);
    // And comes back closed once that window goes.
    windows.setWindows(std::vector<WindowSample>{});
    desktop.activate(std::nullopt);
    queue.advance(1);
    EXPECT_EQ(presentation(), IslandPresentation::compact);
    EXPECT_FALSE(controller->machine().isPinned());
}

}  // namespace
