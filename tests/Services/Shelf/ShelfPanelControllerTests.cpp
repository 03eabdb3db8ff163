// The floating shelf's triggers over fake monitors, a fake pointer and
// screens and the virtual clock: the hot corner's dwell, leaving and coming
// back, what keeps the panel, the drag shake and the peek handle.

#include "ShelfTestSupport.h"

#include "Services/Shelf/ShelfModule.h"
#include "Services/Shelf/ShelfPanelController.h"
#include "Services/Shelf/ShelfPanelWindow.h"
#include "Services/Shell/DragTracker.h"

#include "Platform/Fake/FakeDragPasteboard.h"
#include "Platform/Fake/FakeEventMonitorBackend.h"
#include "Platform/Fake/FakePointer.h"
#include "Platform/Fake/FakeScreens.h"

#include <gtest/gtest.h>

using namespace ShelfTesting;

namespace {

using Type = EventMonitorEventType;

// Records what the controller does with its windows; fades end at once.
class RecordingPanelWindow final : public ShelfPanelWindow {
public:
    void build() override { ++builds; }
    void showPanel(const Rect& frame, bool fadeIn) override {
        shown = frame;
        onScreen = true;
        if (fadeIn) ++fadeIns;
    }
    void fadePanelOut(std::function<void()> faded) override { pendingFade = std::move(faded); }
    void orderPanelOut() override { onScreen = false; }
    void showPeek(const Rect& frame) override { peek = frame; }
    void hidePeek() override { peek.reset(); }

    void finishFade() {
        if (auto fade = std::exchange(pendingFade, {})) fade();
    }

    int builds = 0;
    int fadeIns = 0;
    bool onScreen = false;
    std::optional<Rect> shown;
    std::optional<Rect> peek;
    std::function<void()> pendingFade;
};

class ShelfPanelControllerTests : public ::testing::Test {
protected:
    ShelfPanelControllerTests() {
        // A 1920 × 1080 screen with a 30-point panel along its bottom edge.
        ScreenInfo screen = FakeScreens::screen("main", 1, Rect(0, 0, 1920, 1080));
        screen.visibleFrame = Rect(0, 0, 1920, 1050);
        screens.setScreens({screen});
        pointer.moveTo({900, 500});
        tracker.start();
    }

    ShelfPanelController& panel() {
        if (!panel_) {
            panel_ = std::make_unique<ShelfPanelController>(
                ShelfPanelController::Backends{fixture.queue, fixture.settings, fixture.service(), pointer, screens,
                                               monitors, tracker, fixture.interaction, window});
            panel_->start();
        }
        return *panel_;
    }

    void send(Type type, Point at) {
        pointer.moveTo(at);
        EventMonitorEvent event;
        event.type = type;
        event.x = at.x;
        event.y = at.y;
        monitors.sendGlobal(event);
    }
    void moveTo(Point at) { send(Type::mouseMoved, at); }
    void advance(double seconds) { fixture.queue.advance(seconds); }

    // The panel tucked 8 points into the bottom-left corner of the visible frame.
    static Rect cornerPanel() { return Rect(8, 1050 - 8 - 190, 420, 190); }

    ShelfFixture fixture;
    FakeScreens screens;
    FakePointer pointer;
    FakeEventMonitorBackend monitors;
    FakeDragPasteboard dragPasteboard;
    DragTracker tracker{monitors, dragPasteboard};
    RecordingPanelWindow window;
    std::unique_ptr<ShelfPanelController> panel_;
};

TEST_F(ShelfPanelControllerTests, RestingInTheCornerShowsThePanelThereWithoutFurtherEvents) {
    panel();
    EXPECT_EQ(window.builds, 1);
    moveTo({0, 1079});  // the bottom-left pixel
    advance(0.1);
    EXPECT_FALSE(panel().isVisible());
    advance(0.1);
    ASSERT_TRUE(panel().isVisible());
    EXPECT_EQ(*window.shown, cornerPanel());
    EXPECT_EQ(window.fadeIns, 1);
}

TEST_F(ShelfPanelControllerTests, LeavingHidesAfterADelayUnlessSomethingKeepsIt) {
    panel();
    moveTo({0, 1079});
    advance(0.2);
    ASSERT_TRUE(panel().isVisible());
    const Rect frame = cornerPanel();

    // Within 10 points of the panel it stays.
    moveTo({frame.maxX() + 9, frame.minY()});
    advance(1);
    EXPECT_TRUE(panel().isVisible());

    // Further away: hidden 0.4 s later, unless the pointer comes back sooner.
    moveTo({frame.maxX() + 11, frame.minY()});
    advance(0.3);
    moveTo({frame.midX(), frame.midY()});
    advance(1);
    EXPECT_TRUE(panel().isVisible());

    // A held button keeps it, and so does a close blocker.
    send(Type::leftMouseDown, {frame.midX(), frame.midY()});
    send(Type::leftMouseDragged, {1500, 200});
    advance(1);
    EXPECT_TRUE(panel().isVisible());
    send(Type::leftMouseUp, {1500, 200});
    {
        Cancellable hold = fixture.interaction.hold(CloseBlocker::menu);
        moveTo({1500, 210});
        advance(1);
        EXPECT_TRUE(panel().isVisible());
    }
    moveTo({1500, 220});
    advance(0.39);
    EXPECT_TRUE(panel().isVisible());
    advance(0.02);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_TRUE(window.onScreen) << "fading out";
    window.finishFade();
    EXPECT_FALSE(window.onScreen);
    EXPECT_FALSE(fixture.service().isDropTargeted().value());
}

TEST_F(ShelfPanelControllerTests, AShowDuringTheFadeWins) {
    panel().showAtCursor();
    panel().hide();
    panel().showAtCursor();
    window.finishFade();
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(window.onScreen);
}

TEST_F(ShelfPanelControllerTests, AVisiblePanelIsNeverMovedByTheCorner) {
    panel().showAtCursor();
    const Rect shown = *window.shown;
    EXPECT_EQ(shown, Rect(900 - 210, 500 - 95, 420, 190));
    moveTo({0, 1079});
    advance(0.2);
    EXPECT_EQ(*window.shown, shown);
}

TEST_F(ShelfPanelControllerTests, ShakingARealDragSummonsThePanelCentredAndClamped) {
    struct Case {
        const char* name;
        bool realDrag;
        bool shakeSetting;
        bool summons;
    };
    for (const Case& c : {Case{"drag", true, true, true}, Case{"no drag", false, true, false},
                          Case{"setting off", true, false, false}}) {
        panel_.reset();
        window = RecordingPanelWindow();
        fixture.settings.shelfShakeToSummon.set(c.shakeSetting);
        panel();
        send(Type::leftMouseDown, {20, 300});
        if (c.realDrag) dragPasteboard.beginDrag();
        for (double x : {20.0, 50.0, 20.0, 50.0, 20.0, 50.0}) {
            send(Type::leftMouseDragged, {x, 300});
            advance(0.05);
        }
        EXPECT_EQ(panel().isVisible(), c.summons) << c.name;
        if (c.summons) {
            // Centred on the pointer, pushed right to stay on screen.
            EXPECT_EQ(*window.shown, Rect(0, 300 - 95, 420, 190)) << c.name;
        }
        send(Type::leftMouseUp, {50, 300});
    }
}

TEST_F(ShelfPanelControllerTests, ThePeekHandleNeedsTheSettingAnItemAndACorner) {
    panel();
    advance(0);
    EXPECT_FALSE(window.peek);
    fixture.service().add({fixture.service().textItem("x")});
    advance(0);
    EXPECT_FALSE(window.peek) << "the setting is off";
    fixture.settings.shelfPeekHandle.set(true);
    advance(0);
    ASSERT_TRUE(window.peek);
    EXPECT_EQ(*window.peek, Rect(4, 1050 - 4 - 34, 34, 34));

    // Hovering it shows the panel at once, and the handle goes.
    moveTo({10, 1030});
    EXPECT_TRUE(panel().isVisible());
    EXPECT_FALSE(window.peek);
    panel().hide();
    window.finishFade();
    EXPECT_TRUE(window.peek);

    fixture.settings.shelfHotCorner.set(ScreenCorner::off);
    advance(0);
    EXPECT_FALSE(window.peek);
    fixture.settings.shelfHotCorner.set(ScreenCorner::bottomLeft);
    advance(0);
    EXPECT_TRUE(window.peek);
    fixture.service().clearAll();
    advance(0);
    EXPECT_FALSE(window.peek);
}

TEST_F(ShelfPanelControllerTests, TheCornerOffNeverFires) {
    fixture.settings.shelfHotCorner.set(ScreenCorner::off);
    panel();
    moveTo({0, 1079});
    advance(1);
    EXPECT_FALSE(panel().isVisible());
}

// The shelf section's module over the application's shelf and panel: joining
// the island's sections reads the stored shelf and starts the panel's
// triggers, leaving them hides the panel; the badge counts the items.
TEST_F(ShelfPanelControllerTests, TheSectionsModuleLoadsTheShelfAndStartsAndHidesThePanel) {
    fixture.service().load();
    fixture.service().add({fixture.service().textItem("kept")});
    fixture.resetService();
    ASSERT_TRUE(fs::exists(fixture.service().shelfFile()));

    ShelfPanelController controller({fixture.queue, fixture.settings, fixture.service(), pointer, screens, monitors,
                                     tracker, fixture.interaction, window});
    ShelfModule module(&fixture.service(), &controller);
    ASSERT_TRUE(module.badgePublisher());
    std::vector<int64_t> badges;
    Cancellable badge = module.badgePublisher()->sink([&](int64_t count) { badges.push_back(count); });
    EXPECT_TRUE(fixture.service().items().value().empty()) << "nothing is read before the section joins";
    EXPECT_FALSE(controller.isStarted());

    module.setActive(true);
    EXPECT_EQ(fixture.service().items().value().size(), 1u);
    EXPECT_TRUE(controller.isStarted());
    controller.showAtCursor();
    ASSERT_TRUE(controller.isVisible());
    module.setActive(false);
    EXPECT_FALSE(controller.isVisible());
    fixture.service().add({fixture.service().textItem("added")});
    EXPECT_EQ(badges, (std::vector<int64_t>{0, 1, 2}));

    // The registry's standard module has no shelf: no badge, and activation does nothing.
    ShelfModule standard;
    EXPECT_FALSE(standard.badgePublisher());
    standard.setActive(true);
    standard.setActive(false);
}

}  // namespace
