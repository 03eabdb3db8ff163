// The island controller's pointer, hover, click, scroll, key and drag input.

#include "tests/Services/Island/IslandControllerTestBench.h"

#include "IslandCore/Foundation/X11KeyMap.h"
#include "Services/Island/IslandInteraction.h"

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace IslandControllerInputTests {

namespace {

using namespace IslandControllerTesting;

class IslandControllerInputTests : public IslandControllerBench {
protected:
    using Type = EventMonitorEventType;

    EventMonitorEvent at(Type type, Point island) const {
        EventMonitorEvent event;
        event.type = type;
        event.x = island.x;
        event.y = kScreenHeight - island.y;
        return event;
    }

    // A scroll event over the panel at the top of the island (positive:
    // right, away from the user), in lines unless precise.
    void wheel(double linesY, double linesX = 0, ScrollPhase phase = ScrollPhase::none, bool precise = false) {
        wheelAt({960, 1070}, linesX, linesY, phase, precise);
    }
    // `stamp`: the window system's time of the event in milliseconds (0: none).
    void wheelAt(Point island, double linesX, double linesY, ScrollPhase phase = ScrollPhase::none,
                 bool precise = false, std::uint64_t stamp = 0) {
        EventMonitorEvent event = at(Type::scrollWheel, island);
        event.timestamp = stamp;
        event.window = RecordingIslandHost::kWindowID;
        event.scrollDeltaX = linesX;
        event.scrollDeltaY = linesY;
        event.scrollPhase = phase;
        event.hasPreciseScrollingDeltas = precise;
        monitors.sendLocal(event);
    }

    // The registration of Escape (no modifier) on the desktop, if any.
    std::optional<HotKeyID> escapeHeld() const {
        for (const auto& [ref, registration] : hotKeyRegistrar.registrations())
            if (registration.keyCode == IslandController::kEscapeKeyCode && registration.modifiers == 0)
                return registration.id;
        return std::nullopt;
    }

    // A key going down in one of our windows (its positional code).
    static EventMonitorEvent keyDown(std::uint32_t key, std::uint64_t window) {
        EventMonitorEvent event;
        event.type = Type::keyDown;
        event.window = window;
        event.keyCode = *X11KeyMap::x11KeyCode(key);
        return event;
    }

    // A left press and release on the island panel.
    void pressOnIsland(Point island) {
        EventMonitorEvent down = at(Type::leftMouseDown, island);
        down.window = RecordingIslandHost::kWindowID;
        monitors.sendLocal(down);
        EventMonitorEvent up = at(Type::leftMouseUp, island);
        up.window = RecordingIslandHost::kWindowID;
        monitors.sendLocal(up);
        queue.runDue();
    }

    static LiveActivityRef activity(const std::string& id, std::optional<std::string> section, double wingWidth,
                                    std::function<void()> onTap = nullptr) {
        auto made = std::make_shared<LiveActivity>();
        made->id = id;
        made->sectionID = std::move(section);
        made->wingWidth = wingWidth;
        made->onTap = std::move(onTap);
        return made;
    }
};

TEST_F(IslandControllerInputTests, RestingOnTheCompactIslandOpensItAfterTheOpenDelay) {
    start();
    clearProbe();
    moveOntoIsland();
    EXPECT_EQ(controller->hoverPending(), HoverPending::open);
    EXPECT_FALSE(host->ignoresMouseEvents());
    queue.advance(0.1);
    moveAway();  // before the delay: cancelled
    EXPECT_FALSE(controller->hoverPending());
    EXPECT_TRUE(host->ignoresMouseEvents());
    queue.advance(1);
    EXPECT_TRUE(eventLines().empty());

    moveOntoIsland();
    queue.advance(0.16);
    const auto events = eventLines();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "hoverOpenElapsed");
    EXPECT_EQ(events[0]["from"], "compact");
    EXPECT_EQ(events[0]["to"], "expanded");
    EXPECT_EQ(events[0]["transition"], "reveal");
    EXPECT_EQ(events[0]["section"], "home");
    EXPECT_EQ(events[0]["silhouette"].get<std::vector<double>>(), (std::vector<double>{740, 953, 440, 124}));
}

TEST_F(IslandControllerInputTests, LeavingAnOpenIslandClosesItUnlessThePointerComesBack) {
    start();
    controller->send(IslandEvent::hoverOpenElapsed());
    moveAway();
    EXPECT_EQ(controller->hoverPending(), HoverPending::close);
    queue.advance(0.2);
    moveTo({960, 1000});  // back inside the expanded island
    EXPECT_FALSE(controller->hoverPending());
    queue.advance(1);
    EXPECT_EQ(presentation(), IslandPresentation::expanded);

    moveAway();
    queue.advance(0.34);
    EXPECT_EQ(presentation(), IslandPresentation::expanded);
    queue.advance(0.02);
    EXPECT_EQ(presentation(), IslandPresentation::compact);
    EXPECT_EQ(eventLines().back()["event"], "hoverCloseElapsed");
    EXPECT_EQ(eventLines().back()["transition"], "dismiss");
}

TEST_F(IslandControllerInputTests, APinnedIslandNeverArmsTheCloseTimerAndPinningCancelsOne) {
    start();
    controller->send(IslandEvent::hoverOpenElapsed());
    moveAway();
    ASSERT_EQ(controller->hoverPending(), HoverPending::close);
    host->actions.togglePin();  // expanded -> full, pinned
    EXPECT_FALSE(controller->hoverPending()) << "the presentation changed";
    moveTo({960, 300});
    EXPECT_FALSE(controller->hoverPending());
    queue.advance(2);
    EXPECT_EQ(presentation(), IslandPresentation::full);
}

TEST_F(IslandControllerInputTests, CloseBlockersRearmTheCloseTimerUntilTheyEnd) {
    start();
    controller->send(IslandEvent::hoverOpenElapsed());
    {
        Cancellable menu = IslandInteraction::shared().hold(CloseBlocker::menu);
        moveAway();
        queue.advance(1.0);  // fires twice, re-armed each time
        EXPECT_EQ(presentation(), IslandPresentation::expanded);
        EXPECT_EQ(controller->hoverPending(), HoverPending::close);
    }
    pointer.setLeftButtonDown(true);  // a held button counts as a drag
    queue.advance(0.4);
    EXPECT_EQ(presentation(), IslandPresentation::expanded);
    EXPECT_EQ(controller->machine().closeBlockers, std::set<CloseBlocker>{CloseBlocker::drag});
    pointer.setLeftButtonDown(false);
    queue.advance(0.4);
    EXPECT_EQ(presentation(), IslandPresentation::compact);
}

TEST_F(IslandControllerInputTests, TextInputHoldsAgainstHoverOutButNotAgainstAClickElsewhere) {
    start();
    controller->send(IslandEvent::hoverOpenElapsed());
    Cancellable typing = IslandInteraction::shared().hold(CloseBlocker::textInput);
    moveAway();
    queue.advance(1);
    EXPECT_EQ(presentation(), IslandPresentation::expanded);

    // A press on the island itself is no click elsewhere.
    pointer.moveTo({960, 20});
    monitors.sendGlobal(at(Type::leftMouseDown, {960, 1060}));
    EXPECT_EQ(presentation(), IslandPresentation::expanded);

    pointer.moveTo({960, 700});
    monitors.sendGlobal(at(Type::leftMouseDown, {960, 380}));
    EXPECT_EQ(presentation(), IslandPresentation::compact);
    EXPECT_EQ(eventLines().back()["event"], "clickOutside");

    // A menu keeps it open against the click too.
    controller->send(IslandEvent::click());
    Cancellable menu = IslandInteraction::shared().hold(CloseBlocker::menu);
    monitors.sendGlobal(at(Type::rightMouseDown, {960, 380}));
    EXPECT_EQ(presentation(), IslandPresentation::full);
}

TEST_F(IslandControllerInputTests, TheOldFootprintCountsForAMomentAfterASectionChange) {
    start();
    controller->send(IslandEvent::selectSection("calendar"));  // full, 600 wide, not pinned
    const Point besideHome{1230, 1000};  // inside the calendar outline, outside the home one
    moveTo(besideHome);
    controller->send(IslandEvent::selectSection("home"));  // full, 480 wide
    moveTo(besideHome);
    EXPECT_FALSE(controller->hoverPending()) << "held by the previous footprint";
    queue.advance(1.0);
    EXPECT_FALSE(controller->hoverPending());
    queue.advance(0.3);  // the re-check at 1.25 s finds the pointer outside
    EXPECT_EQ(controller->hoverPending(), HoverPending::close);
}

TEST_F(IslandControllerInputTests, AFileDragCarriedNearTheCompactIslandOpensTheShelf) {
    start();
    const Point beside{960 + 80 + 6 + 50, 1040};  // within 60 points of the hover region
    pointer.setLeftButtonDown(true);
    moveTo(beside);
    EXPECT_EQ(presentation(), IslandPresentation::compact) << "no drag began since the press";

    dragPasteboard.beginDrag();
    moveTo(beside);
    EXPECT_EQ(presentation(), IslandPresentation::full);
    EXPECT_EQ(section(), "shelf");
    EXPECT_EQ(shelfBecameVisible, 1);

    // Not with the setting off.
    settings->shelfRevealOnDrag.set(false);
    controller->send(IslandEvent::escape());
    moveTo(beside);
    EXPECT_EQ(presentation(), IslandPresentation::compact);
}

TEST_F(IslandControllerInputTests, ADragEnteringTheIslandTargetsTheShelf) {
    start();
    host->callbacks.dragEntered();
    EXPECT_EQ(shelfTargeted, std::vector<bool>{true});
    EXPECT_EQ(presentation(), IslandPresentation::full);
    EXPECT_EQ(section(), "shelf");
    host->callbacks.dragEntered();
    EXPECT_EQ(eventLines().size(), 1u) << "already full on the shelf";
    host->callbacks.dragExited();
    EXPECT_EQ(shelfTargeted, (std::vector<bool>{true, true, false}));
    ASSERT_TRUE(host->dropHandler);
    EXPECT_TRUE(host->dropHandler(PasteboardContents{}));
    EXPECT_EQ(shelfDrops, 1);

    // Hidden by a profile the shelf still takes drops; disabled it does not.
    profiles().choose("work");
    queue.runDue();
    EXPECT_TRUE(host->dropHandler);
    settings->disabledSections.set({"shelf"});
    queue.runDue();
    EXPECT_FALSE(host->dropHandler);
    host->callbacks.dragEntered();
    EXPECT_EQ(shelfTargeted.size(), 3u);
}

// One wheel notch over the island, as the rule for mice has it: a notch is a
// whole swipe where it drives the island (always on the compact island, in the
// band at the top of an open one) and nothing below that band, where it
// scrolls the section's content.
struct NotchCase {
    const char* name;
    IslandPresentation presentation;
    double yFromTop;  // where the pointer is, below the panel's top
    double linesX, linesY;  // positive: right, up (away from the user)
    const char* event;  // the island event sent; empty: none
    int wingStep;  // how far the compact wings moved
};

void PrintTo(const NotchCase& c, std::ostream* out) { *out << c.name; }

class WheelNotchTests : public IslandControllerInputTests, public ::testing::WithParamInterface<NotchCase> {};

TEST_P(WheelNotchTests, OneNotchIsOneSwipeInTheBandAndNothingOverTheContent) {
    const NotchCase& c = GetParam();
    start();
    LiveActivityCenter& center = activities;
    for (const char* id : {"a", "b", "c"}) center.post(activity(id, std::nullopt, 40), ActivityPriority::ongoing);
    queue.runDue();
    moveOntoIsland();
    if (c.presentation == IslandPresentation::expanded) controller->send(IslandEvent::hoverOpenElapsed());
    if (c.presentation == IslandPresentation::full) controller->send(IslandEvent::click());
    // From a section in the middle, so that paging either way changes it.
    if (c.presentation != IslandPresentation::compact) controller->send(IslandEvent::pageNext());
    ASSERT_EQ(presentation(), c.presentation);
    queue.runDue();
    clearProbe();
    const int64_t index = center.currentIndex().value();

    wheelAt({960, kScreenHeight - c.yFromTop}, c.linesX, c.linesY);
    queue.runDue();
    const auto events = eventLines();
    if (*c.event) {
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["event"], c.event);
    } else {
        EXPECT_TRUE(events.empty()) << events.front().dump();
    }
    EXPECT_EQ((center.currentIndex().value() - index + 3) % 3, (c.wingStep + 3) % 3);
}

constexpr double kBand = 10, kContent = 80;
using P = IslandPresentation;
INSTANTIATE_TEST_SUITE_P(
    Rule, WheelNotchTests,
    ::testing::Values(NotchCase{"compactDownExpands", P::compact, kBand, 0, -1, "swipeDown", 0},
                      NotchCase{"compactUpDoesNothing", P::compact, kBand, 0, 1, "", 0},
                      NotchCase{"compactRightCyclesTheWingsOn", P::compact, kBand, 1, 0, "", 1},
                      NotchCase{"compactLeftCyclesTheWingsBack", P::compact, kBand, -1, 0, "", -1},
                      NotchCase{"expandedBandDownPins", P::expanded, kBand, 0, -1, "click", 0},
                      NotchCase{"expandedBandUpCloses", P::expanded, kBand, 0, 1, "escape", 0},
                      NotchCase{"expandedBandRightPagesOn", P::expanded, kBand, 1, 0, "pageNext", 0},
                      NotchCase{"expandedBandLeftPagesBack", P::expanded, kBand, -1, 0, "pagePrevious", 0},
                      NotchCase{"expandedContentDown", P::expanded, kContent, 0, -1, "", 0},
                      NotchCase{"expandedContentUp", P::expanded, kContent, 0, 1, "", 0},
                      NotchCase{"expandedContentRight", P::expanded, kContent, 1, 0, "", 0},
                      NotchCase{"fullBandDown", P::full, kBand, 0, -1, "swipeDown", 0},
                      NotchCase{"fullBandUpCloses", P::full, kBand, 0, 1, "escape", 0},
                      NotchCase{"fullBandRightPagesOn", P::full, kBand, 1, 0, "pageNext", 0},
                      NotchCase{"fullBandLeftPagesBack", P::full, kBand, -1, 0, "pagePrevious", 0},
                      NotchCase{"fullContentDown", P::full, kContent, 0, -1, "", 0},
                      NotchCase{"fullContentUp", P::full, kContent, 0, 1, "", 0},
                      NotchCase{"fullContentLeft", P::full, kContent, -1, 0, "", 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(IslandControllerInputTests, ATurnOfTheWheelIsOneGestureAndAPauseStartsTheNext) {
    start();
    controller->send(IslandEvent::click());
    clearProbe();
    const auto pages = [&] {
        int n = 0;
        for (const auto& line : eventLines()) n += line["event"] == "pageNext" ? 1 : 0;
        return n;
    };
    // A long, steady turn: each notch follows the last within the gap.
    for (int i = 0; i < 20; ++i) {
        wheel(0, 1);
        queue.advance(IslandController::kWheelGestureGap * 0.8);
    }
    EXPECT_EQ(pages(), 1) << "one turn pages once";
    EXPECT_EQ(section(), "music");

    queue.advance(IslandController::kWheelGestureGap);  // then a pause: the next notch starts a gesture
    for (int i = 0; i < 3; ++i) wheel(0, 1);
    EXPECT_EQ(pages(), 2);
    EXPECT_EQ(section(), "shelf");

    // A turn that started over the content stays the content's when it reaches the band.
    queue.advance(1);
    wheelAt({960, kScreenHeight - 80}, 1, 0);
    wheel(0, 1);
    EXPECT_EQ(pages(), 2);
}

TEST_F(IslandControllerInputTests, TheTimeBetweenNotchesIsTheirsNotWhenTheyAreHandled) {
    start();
    controller->send(IslandEvent::click());
    const auto notchRight = [&](std::uint64_t stamp) { wheelAt({960, 1070}, 1, 0, ScrollPhase::none, false, stamp); };
    notchRight(10'000);
    EXPECT_EQ(section(), "music");
    // Turned 50 ms after the first, handled a second later (the island was
    // busy with the section it paged to): the same turn.
    queue.advance(1);
    notchRight(10'050);
    EXPECT_EQ(section(), "music");
    // Turned a second later, handled at once: a new turn.
    notchRight(11'050);
    EXPECT_EQ(section(), "shelf");
    // Without stamps, by when they are handled.
    notchRight(0);
    EXPECT_EQ(section(), "shelf");
    queue.advance(1);
    notchRight(0);
    EXPECT_EQ(section(), "clipboard");
}

TEST_F(IslandControllerInputTests, PreciseDeltasAndFractionsOfANotchAddUpToTheThreshold) {
    start();
    controller->send(IslandEvent::click());
    // Touchpad points without phases (X11): one gesture while they keep coming.
    wheel(0, 30, ScrollPhase::none, true);
    EXPECT_EQ(section(), "home") << "30 points are short of 40";
    queue.advance(0.02);
    wheel(0, 15, ScrollPhase::none, true);
    EXPECT_EQ(section(), "music");
    queue.advance(0.02);
    wheel(0, 100, ScrollPhase::none, true);
    EXPECT_EQ(section(), "music") << "once per gesture";

    // Fractions of a notch (a high-resolution wheel, or a touchpad that
    // reports lines): a notch's worth of them is a swipe.
    queue.advance(1);
    for (int i = 0; i < 7; ++i) {
        wheel(0, 1.0 / 8);
        queue.advance(0.02);
    }
    EXPECT_EQ(section(), "music") << "seven eighths of a notch";
    wheel(0, 1.0 / 8);
    EXPECT_EQ(section(), "shelf");
}

TEST_F(IslandControllerInputTests, TouchpadGesturesFollowTheirPhasesAndIgnoreMomentum) {
    start();
    controller->send(IslandEvent::click());
    wheel(0, 0, ScrollPhase::began, true);
    wheel(0, 30, ScrollPhase::changed, true);
    wheel(0, 30, ScrollPhase::changed, true);
    EXPECT_EQ(section(), "music");
    wheel(0, 100, ScrollPhase::momentum, true);
    wheel(0, 0, ScrollPhase::began, true);
    wheel(0, -30, ScrollPhase::momentum, true);
    wheel(0, -20, ScrollPhase::changed, true);
    EXPECT_EQ(section(), "music") << "momentum never counts";
    wheel(0, -20, ScrollPhase::changed, true);
    EXPECT_EQ(section(), "home");

    // Below the band at the top of an open island the scroll belongs to the section.
    EventMonitorEvent low = at(Type::scrollWheel, {960, 900});
    low.window = RecordingIslandHost::kWindowID;
    low.scrollPhase = ScrollPhase::began;
    low.hasPreciseScrollingDeltas = true;
    monitors.sendLocal(low);
    low.scrollPhase = ScrollPhase::changed;
    low.scrollDeltaX = 60;
    monitors.sendLocal(low);
    EXPECT_EQ(section(), "home");
}

TEST_F(IslandControllerInputTests, ASidewaysSwipeOnTheCompactIslandCyclesTheWings) {
    start();
    LiveActivityCenter& center = activities;
    center.post(activity("a", std::nullopt, 40), ActivityPriority::ongoing);
    center.post(activity("b", std::nullopt, 40), ActivityPriority::ongoing);
    queue.runDue();
    const std::string before = center.current().value()->id;
    wheel(0, -4);
    queue.runDue();
    EXPECT_NE(center.current().value()->id, before);
    EXPECT_EQ(presentation(), IslandPresentation::compact);
    EXPECT_EQ(section(), "home");
}

TEST_F(IslandControllerInputTests, EscapeInThePanelClosesTheIslandAndIsSwallowed) {
    start();
    controller->send(IslandEvent::click());
    EXPECT_TRUE(monitors.sendLocal(keyDown(0, RecordingIslandHost::kWindowID)));  // "a" reaches the section
    // In another window of ours.
    EXPECT_TRUE(monitors.sendLocal(keyDown(IslandController::kEscapeKeyCode, 77)));
    EXPECT_EQ(presentation(), IslandPresentation::full);
    EXPECT_FALSE(monitors.sendLocal(keyDown(IslandController::kEscapeKeyCode, RecordingIslandHost::kWindowID)));
    EXPECT_EQ(presentation(), IslandPresentation::compact);
}

TEST_F(IslandControllerInputTests, EscapeIsHeldExactlyWhileTheIslandMayTakeTheKeyboard) {
    start();
    struct Step {
        const char* name;
        std::function<void()> act;
        bool held;
    };
    const Step steps[] = {
        {"compact", [] {}, false},
        {"open on hover", [&] { controller->send(IslandEvent::hoverOpenElapsed()); }, false},
        {"full on a section that takes typing", [&] { controller->send(IslandEvent::selectSection("clipboard")); },
         true},
        {"full on one that does not", [&] { controller->send(IslandEvent::selectSection("timer")); }, false},
        {"pinned", [&] { controller->send(IslandEvent::click()); }, true},
        {"another section, still pinned", [&] { controller->send(IslandEvent::selectSection("calendar")); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(escapeHeld().has_value(), step.held);
    }
    ASSERT_TRUE(controller->machine().isPinned());
    EXPECT_EQ(hotKeyRegistrar.registrations().size(), 1u) << "held once, however often the state changed";

    // A press closes the pinned island and lets the key go at once.
    clearProbe();
    EXPECT_EQ(hotKeyRegistrar.press(*escapeHeld()), HotKeyRegistrar::kStatusOK);
    EXPECT_EQ(presentation(), IslandPresentation::compact);
    ASSERT_FALSE(eventLines().empty());
    EXPECT_EQ(eventLines().back()["event"], "escape");
    EXPECT_FALSE(escapeHeld());

    // Stopping lets it go too.
    controller->send(IslandEvent::click());
    ASSERT_TRUE(escapeHeld());
    controller->stop();
    EXPECT_FALSE(escapeHeld());
}

TEST_F(IslandControllerInputTests, EscapeIsLeftToOurOtherWindowsAndToAnApplicationTheUserSwitchedTo) {
    const WindowIdentity editor{1234, "", "", "editor", "Editor"};
    desktop.activate(editor);
    start();
    controller->send(IslandEvent::click());
    ASSERT_TRUE(escapeHeld());

    using State = OwnWindows::State;
    struct Case {
        const char* name;
        State own;
        bool held;
    };
    const Case cases[] = {
        {"the island's panel has the keyboard", {RecordingIslandHost::kWindowID, false}, true},
        {"a save dialog of ours shows", {std::nullopt, true}, false},
        {"and has the keyboard", {std::uint64_t{77}, true}, false},
        {"the settings window has the keyboard", {std::uint64_t{78}, false}, false},
        {"the user's window has it again", {std::nullopt, false}, true},
        {"the preview shows behind the user's window", {std::nullopt, true}, false},
        {"it closed", {std::nullopt, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ownWindows.set(c.own);
        EXPECT_EQ(escapeHeld().has_value(), c.held);
        EXPECT_EQ(presentation(), IslandPresentation::full) << "the island stays as it was";
        EXPECT_TRUE(controller->machine().isPinned());
    }

    // Another window of the same application changes nothing; another
    // application brought to the front gets Escape, whatever our windows do.
    desktop.activate(WindowIdentity{1234, "", "", "editor", "Editor"});
    queue.runDue();
    EXPECT_TRUE(escapeHeld());
    desktop.activate(WindowIdentity{5678, "", "", "xterm", "XTerm"});
    queue.runDue();
    EXPECT_FALSE(escapeHeld());
    ownWindows.set({RecordingIslandHost::kWindowID, false});
    ownWindows.set({});
    desktop.activate(editor);
    queue.runDue();
    EXPECT_FALSE(escapeHeld()) << "the user went elsewhere since the island opened";
    EXPECT_EQ(presentation(), IslandPresentation::full);

    // A press on the island turns the user to it again.
    desktop.activate(WindowIdentity{5678, "", "", "xterm", "XTerm"});
    queue.runDue();
    pressOnIsland({960, 1000});
    EXPECT_TRUE(escapeHeld());

    // Without the key the island still closes from itself, by the dismiss hook
    // (the local API) and by its panel's own Escape.
    desktop.activate(editor);
    queue.runDue();
    ASSERT_FALSE(escapeHeld());
    IslandCommands::shared().dismiss();
    EXPECT_EQ(presentation(), IslandPresentation::compact);
    controller->send(IslandEvent::click());
    EXPECT_TRUE(escapeHeld()) << "opened anew in front of the editor";
    ownWindows.set({RecordingIslandHost::kWindowID, true});
    ASSERT_FALSE(escapeHeld());
    EXPECT_FALSE(monitors.sendLocal(keyDown(IslandController::kEscapeKeyCode, RecordingIslandHost::kWindowID)));
    EXPECT_EQ(presentation(), IslandPresentation::compact);
}

TEST_F(IslandControllerInputTests, AfterAnyCloseTheIslandStaysClosedUntilThePointerMoves) {
    start();
    struct Case {
        const char* name;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Escape in the panel", [&] { controller->send(IslandEvent::escape()); }},
        {"Escape held from the desktop", [&] { hotKeyRegistrar.press(*escapeHeld()); }},
        {"the dismiss hook", [&] { IslandCommands::shared().dismiss(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resting on the strip, opened by hover and pinned.
        moveOntoIsland();
        queue.advance(0.2);
        ASSERT_EQ(presentation(), IslandPresentation::expanded);
        host->actions.togglePin();
        ASSERT_TRUE(escapeHeld());

        c.close();
        queue.runDue();
        ASSERT_EQ(presentation(), IslandPresentation::compact);
        // What the island's own changes make the window system report under
        // the resting pointer: crossings and moves to where it already is.
        host->callbacks.pointerActivity();
        monitors.sendLocal(at(Type::mouseMoved, {960, 1070}));
        queue.advance(1);
        EXPECT_EQ(presentation(), IslandPresentation::compact);
        EXPECT_FALSE(controller->hoverPending());

        // The hand moves, over the island's window.
        pointer.moveTo({961, kScreenHeight - 1070});
        monitors.sendLocal(at(Type::mouseMoved, {961, 1070}));
        EXPECT_EQ(controller->hoverPending(), HoverPending::open);
        queue.advance(0.2);
        EXPECT_EQ(presentation(), IslandPresentation::expanded);
    }

    // A wing that grows under the resting pointer opens nothing either.
    controller->send(IslandEvent::escape());
    const Rect pill = host->silhouetteRect();
    const Point beside{host->panelFrame().minX() + pill.maxX() + 20, host->panelFrame().minY() + pill.midY()};
    moveTo(beside);
    ASSERT_FALSE(controller->hoverPending());
    activities.post(activity("timer", std::nullopt, 60), ActivityPriority::ongoing);
    queue.runDue();
    ASSERT_FALSE(host->ignoresMouseEvents()) << "the wing now lies under the pointer";
    queue.advance(1);
    EXPECT_EQ(presentation(), IslandPresentation::compact);
    moveTo({beside.x + 1, beside.y});
    queue.advance(0.2);
    EXPECT_EQ(presentation(), IslandPresentation::expanded);
}

TEST_F(IslandControllerInputTests, ClickingTheCompactWingsRunsTheTapOrOpensItsSection) {
    start();
    int taps = 0;
    LiveActivityCenter& center = activities;
    center.post(activity("alarm", std::string("timer"), 40, [&] { ++taps; }), ActivityPriority::alert);
    queue.runDue();
    host->actions.click();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(presentation(), IslandPresentation::compact);

    center.post(activity("alarm", std::string("timer"), 40), ActivityPriority::alert);
    queue.runDue();
    host->actions.click();
    EXPECT_EQ(presentation(), IslandPresentation::full);
    EXPECT_EQ(section(), "timer");
    EXPECT_FALSE(controller->machine().isPinned());
}

TEST_F(IslandControllerInputTests, APressThatBeganOnTheIslandKeepsItTakingThePointer) {
    start();
    controller->send(IslandEvent::click());
    EventMonitorEvent down = at(Type::leftMouseDown, {960, 1000});
    down.window = RecordingIslandHost::kWindowID;
    monitors.sendLocal(down);
    moveTo({960, 300});  // dragged out of the island with the button held
    EXPECT_FALSE(host->ignoresMouseEvents());
    monitors.sendLocal(at(Type::leftMouseUp, {960, 300}));
    queue.runDue();
    EXPECT_TRUE(host->ignoresMouseEvents());
}

TEST_F(IslandControllerInputTests, FollowCursorMovesTheClosedIslandToThePointersScreen) {
    screens.setScreens({FakeScreens::screen("left", 1, Rect(0, 0, 1920, 1080)),
                        FakeScreens::screen("right", 2, Rect(1920, 0, 1280, 800))});
    settings->displayMode.set(DisplayMode::followCursor);
    start();
    ASSERT_EQ(controller->currentScreen()->name, "left");
    moveTo({2500, 1000});
    EXPECT_EQ(controller->currentScreen()->name, "right");
    EXPECT_EQ(host->metrics()->screenFrame, Rect(1920, 280, 1280, 800));

    controller->send(IslandEvent::click());
    moveTo({500, 1000});
    EXPECT_EQ(controller->currentScreen()->name, "right") << "an open island stays";
}

}  // namespace

}  // namespace IslandControllerInputTests
