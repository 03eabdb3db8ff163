// The island window host against a fake screen, fake panel windows and the
// virtual clock: placement, silhouettes, the outline morph, the input shape
// and the trim.

#include "Island/IslandWindowHost.h"

#include "Island/IslandCanvas.h"
#include "Island/IslandCoordinates.h"
#include "Island/IslandPanel.h"
#include "IslandCore/Island/NotchGeometry.h"
#include "IslandCore/Island/SilhouettePath.h"
#include "IslandCore/Island/SpringStepper.h"
#include "Platform/Fake/FakePanelWindows.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Qt/QtEventMonitorBackend.h"
#include "Settings/SettingsStore.h"
#include "UI/DesignTokens.h"

#include "tests/UI/RenderSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

NotchMetrics pillScreen(const Rect& frame = Rect(0, 0, 1920, 1080)) {
    return NotchGeometry::metrics(frame, 0, std::nullopt, std::nullopt, 24, 1, true);
}

Rect onScreen(const Rect& inWindow, const Rect& windowFrame) {
    return Rect(windowFrame.minX() + inWindow.minX(), windowFrame.minY() + inWindow.minY(), inWindow.width(),
                inWindow.height());
}

class IslandWindowHostTest : public ::testing::Test {
protected:
    IslandWindowHostTest()
        : settings(defaults, std::filesystem::temp_directory_path() / "korvid-no-support-folder"),
          host(nullptr, nullptr, windows, queue, settings) {
        host.canvas().onMorphSettled = [this] { ++settled; };
    }

    PanelWindows::WindowId panelId() { return host.panel().nativeId(); }

    FakeUserDefaults defaults;
    SettingsStore settings;
    FakePanelWindows windows;
    VirtualMainQueue queue;
    IslandWindowHost host;
    int settled = 0;
};

const double kSpringSettle = SpringStepper::settlingDuration(
    {DesignTokens::Motion::springStiffness, DesignTokens::Motion::viewSpring.damping()});

TEST_F(IslandWindowHostTest, placesThePillWindowAndItsSilhouettesOnAPlainScreen) {
    host.place(pillScreen(), IslandPresentation::compact, 0);
    EXPECT_EQ(host.windowFrame(), Rect(598, 717, 724, 363));
    EXPECT_EQ(host.silhouetteRect(), Rect(282, 340, 160, 20));
    EXPECT_EQ(host.panel().geometry(), IslandCoordinates::toGlobal(Rect(598, 717, 724, 363)));
    EXPECT_TRUE(host.panel().isVisible());

    struct Case {
        const char* name;
        IslandPresentation presentation;
        SectionSizeClass sizeClass;
        Rect screen;
    };
    const Case cases[] = {
        {"compact", IslandPresentation::compact, SectionSizeClass::regular, Rect(880, 1057, 160, 20)},
        {"expanded", IslandPresentation::expanded, SectionSizeClass::large, Rect(740, 953, 440, 124)},
        {"full regular", IslandPresentation::full, SectionSizeClass::regular, Rect(720, 885, 480, 192)},
        {"full large", IslandPresentation::full, SectionSizeClass::large, Rect(660, 807, 600, 270)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.sizeClass = c.sizeClass;
        host.reshape(c.presentation, 0, true);
        EXPECT_EQ(onScreen(host.silhouetteRect(), host.windowFrame()), c.screen);
        // The window never moves or resizes with the presentation.
        EXPECT_EQ(host.windowFrame(), Rect(598, 717, 724, 363));
    }
}

TEST_F(IslandWindowHostTest, reshapeBeforeTheFirstPlacementDoesNothing) {
    host.reshape(IslandPresentation::expanded, 0, true);
    queue.advance(1);
    EXPECT_EQ(host.silhouetteRect(), Rect());
    EXPECT_FALSE(host.canvas().outline());
    EXPECT_EQ(settled, 0);
    EXPECT_FALSE(host.canvas().trim().shownKey());
    EXPECT_EQ(windows.shapeCalls, 0);
    EXPECT_FALSE(host.panel().isVisible());
}

TEST_F(IslandWindowHostTest, theFirstMorphSettlesAtOnceEvenWhenAnimated) {
    IslandCanvas& canvas = host.canvas();
    const Path path = SilhouettePath::make(Rect(10, 10, 100, 20), 6, 10, false);
    canvas.morph(path, true, false);
    EXPECT_EQ(settled, 1);
    EXPECT_FALSE(canvas.isMorphing());
    EXPECT_EQ(canvas.shownOutline(), path);

    host.place(pillScreen(), IslandPresentation::compact, 0);
    EXPECT_EQ(settled, 2);  // placing draws at once
}

TEST_F(IslandWindowHostTest, springMorphSettlesOnTheVirtualClockAndAnInterruptionStartsFromTheScreen) {
    host.place(pillScreen(), IslandPresentation::compact, 0);
    settled = 0;
    const Path compact = *host.canvas().outline();

    host.reshape(IslandPresentation::expanded, 0, true);
    const Path expanded = *host.canvas().outline();
    EXPECT_TRUE(host.canvas().isMorphing());
    EXPECT_EQ(host.canvas().shownOutline(), compact);
    queue.advance(0.1);
    const Path midway = *host.canvas().shownOutline();
    EXPECT_NE(midway, compact);
    EXPECT_NE(midway, expanded);

    // Interrupted: the next morph starts where the outline is.
    host.reshape(IslandPresentation::full, 0, true);
    EXPECT_EQ(host.canvas().shownOutline(), midway);
    queue.advance(kSpringSettle - 0.05);
    EXPECT_EQ(settled, 0);
    queue.advance(0.1);
    EXPECT_EQ(settled, 1);  // the interrupted morph never reports
    EXPECT_FALSE(host.canvas().isMorphing());
    EXPECT_EQ(host.canvas().shownOutline(), host.canvas().outline());
    queue.advance(2);
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(queue.pendingCount(), 0);
}

TEST_F(IslandWindowHostTest, reducedMotionUsesAShortEase) {
    host.reduceMotion = [] { return true; };
    host.place(pillScreen(), IslandPresentation::compact, 0);
    settled = 0;
    host.reshape(IslandPresentation::expanded, 0, true);
    queue.advance(0.1);
    EXPECT_EQ(settled, 0);
    queue.advance(0.06);
    EXPECT_EQ(settled, 1);
    // The trim is shown complete, without an entrance.
    EXPECT_TRUE(host.canvas().trim().shownKey());
    EXPECT_FALSE(host.canvas().trim().isAnimating());
}

TEST_F(IslandWindowHostTest, outlinesOfDifferentStructureSwitchWithoutAnimating) {
    host.place(pillScreen(), IslandPresentation::compact, 0);
    settled = 0;
    Path other;
    other.moveTo({0, 0});
    other.lineTo({50, 0});
    other.lineTo({50, 50});
    other.closeSubpath();
    host.canvas().morph(other, true, false);
    EXPECT_FALSE(host.canvas().isMorphing());
    EXPECT_EQ(host.canvas().shownOutline(), other);
    EXPECT_EQ(settled, 1);
}

TEST_F(IslandWindowHostTest, movingToAnotherScreenHidesTheWindowUntilTheNextTurn) {
    host.place(pillScreen(), IslandPresentation::compact, 0);
    EXPECT_EQ(host.panel().windowOpacity(), 1);  // the first placement never fades
    host.place(pillScreen(), IslandPresentation::compact, 0);
    EXPECT_EQ(host.panel().windowOpacity(), 1);  // same screen

    host.place(pillScreen(Rect(1920, 0, 1280, 800)), IslandPresentation::compact, 0);
    EXPECT_EQ(host.panel().windowOpacity(), 0);
    EXPECT_EQ(host.windowFrame().minX(), 1920 + 640 - 362);
    queue.runDue();
    EXPECT_EQ(host.panel().windowOpacity(), 1);
}

TEST_F(IslandWindowHostTest, onlyTheOutlineAndTheOverlayButtonsTakeClicks) {
    host.place(pillScreen(), IslandPresentation::compact, 0);
    const auto id = panelId();
    // Compact pill (282, 340, 160, 20) bottom-left is (282, 3, 160, 20) from the window's top left.
    EXPECT_TRUE(windows.takesInput(id, 362, 13));
    EXPECT_FALSE(windows.takesInput(id, 362, 60));
    EXPECT_FALSE(windows.takesInput(id, 283, 4));  // outside the rounded end
    EXPECT_FALSE(windows.takesInput(id, 20, 340));

    host.reshape(IslandPresentation::expanded, 0, true);
    queue.advance(1);
    EXPECT_TRUE(windows.takesInput(id, 362, 60));
    EXPECT_TRUE(windows.takesInput(id, 150, 10));
    EXPECT_FALSE(windows.takesInput(id, 362, 200));

    host.setOverlayHitRects([] { return std::vector<Rect>{Rect(10, 10, 24, 24)}; });
    EXPECT_TRUE(windows.takesInput(id, 20, 340));
    host.setOverlayHitRects(nullptr);
    EXPECT_FALSE(windows.takesInput(id, 20, 340));

    host.reshape(IslandPresentation::hidden, 0, false);
    EXPECT_FALSE(windows.takesInput(id, 362, 13));
}

TEST_F(IslandWindowHostTest, theButtonsAreRoundAndWithoutACompositorTheTrimIsLeftOut) {
    host.place(pillScreen(), IslandPresentation::expanded, 0);
    queue.advance(1);
    const auto id = panelId();
    // A button's hit rectangle (10, 10, 24, 24) bottom-left is (10, 329, 24, 24) from the top left.
    host.setOverlayHitRects([] { return std::vector<Rect>{Rect(10, 10, 24, 24)}; });
    EXPECT_TRUE(windows.takesInput(id, 22, 341));
    EXPECT_TRUE(windows.takesInput(id, 22, 330));
    EXPECT_FALSE(windows.takesInput(id, 11, 330)) << "the button's corner is shaped";
    EXPECT_FALSE(windows.takesInput(id, 32, 351));
    EXPECT_TRUE(host.canvas().trim().shownKey());

    windows.compositing = false;
    host.reshape(IslandPresentation::full, 0, true);
    EXPECT_FALSE(host.canvas().trim().shownKey());
    windows.compositing = true;
    host.reshape(IslandPresentation::expanded, 0, true);
    EXPECT_TRUE(host.canvas().trim().shownKey());
}

// A compositing manager that stops or starts while the island shows, with no
// reshape in between: the trim goes at once, and comes back only round an
// open island.
TEST_F(IslandWindowHostTest, theTrimFollowsACompositorThatStopsOrStartsUnderTheIsland) {
    IslandTrimLayer& trim = host.canvas().trim();
    host.place(pillScreen(), IslandPresentation::full, 0);
    queue.advance(1);
    ASSERT_TRUE(trim.shownKey());

    windows.setCompositing(false);
    EXPECT_FALSE(trim.shownKey());
    EXPECT_EQ(trim.opacity(), 0) << "without a compositor the trim goes without a fade";
    windows.setCompositing(true);
    EXPECT_TRUE(trim.shownKey());

    host.reshape(IslandPresentation::compact, 0, true);
    queue.advance(1);
    windows.setCompositing(false);
    windows.setCompositing(true);
    EXPECT_FALSE(trim.shownKey()) << "a trim round the closed island";
}

TEST_F(IslandWindowHostTest, theEventMonitorsCountOnlyTheShapedAreaAsTheIsland) {
    host.place(pillScreen(), IslandPresentation::compact, 0);
    // At a point of the window, from its top left.
    const auto ours = [&](int x, int y) {
        const QPoint at = host.panel().geometry().topLeft() + QPoint(x, y);
        EventMonitorEvent event;
        event.type = EventMonitorEventType::mouseMoved;
        event.x = at.x();
        event.y = at.y();
        return QtEventMonitorBackend::isForOwnWindow(event);
    };
    // The compact pill is (282, 3, 160, 20) from the window's top left.
    EXPECT_TRUE(ours(362, 13));
    // In the window, off the outline: the hover slop, the top row, far below.
    EXPECT_FALSE(ours(278, 13));
    EXPECT_FALSE(ours(446, 13));
    EXPECT_FALSE(ours(362, 26));
    EXPECT_FALSE(ours(362, 0));
    EXPECT_FALSE(ours(100, 300));

    // In step with the outline as it morphs, not with where it goes: the
    // expanded island is (142, 3, 440, 124).
    host.reshape(IslandPresentation::expanded, 0, true);
    queue.advance(0.02);
    EXPECT_FALSE(ours(202, 60));
    queue.advance(1);
    EXPECT_TRUE(ours(202, 60));
    EXPECT_FALSE(ours(362, 1));  // the band above the open island
    EXPECT_FALSE(ours(120, 60));  // beside it

    host.setOverlayHitRects([] { return std::vector<Rect>{Rect(10, 10, 24, 24)}; });
    EXPECT_TRUE(ours(22, 341));
    EXPECT_FALSE(ours(11, 330));
}

TEST_F(IslandWindowHostTest, thePanelFloatsWithoutTakingFocus) {
    host.place(pillScreen(), IslandPresentation::compact, 0);
    IslandPanel& panel = host.panel();
    const Qt::WindowFlags flags = panel.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_GE(windows.floatRequests[panelId()], 2);  // at creation and at every placement

    // Allowed to take the keyboard, it still never asks the window manager
    // for it: it takes it itself when a view needs typed keys.
    panel.setAllowsKey(true);
    EXPECT_TRUE(panel.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.makeKey());
    EXPECT_EQ(windows.focusRequests, std::vector<PanelWindows::WindowId>{panelId()});
    panel.setAllowsKey(false);
    EXPECT_FALSE(panel.makeKey());
    EXPECT_EQ(windows.focusRequests.size(), 1u);
}

TEST(IslandPanelFocus, onlyAPressOnAViewThatTakesTypedTextTakesTheKeyboard) {
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, std::filesystem::temp_directory_path() / "korvid-no-support-folder");
    settings.islandTrim.set(IslandTrimStyle::none);
    FakePanelWindows windows;
    VirtualMainQueue queue;
    auto* content = new QWidget;
    auto* button = new QPushButton(QStringLiteral("Tab"), content);
    button->setGeometry(150, 20, 80, 24);
    auto* field = new QLineEdit(content);
    field->setGeometry(250, 20, 120, 24);
    auto* readOnly = new QLineEdit(content);
    readOnly->setReadOnly(true);
    readOnly->setGeometry(380, 20, 120, 24);
    auto* editor = new QPlainTextEdit(content);
    editor->setGeometry(150, 60, 200, 60);
    IslandWindowHost host(content, nullptr, windows, queue, settings);
    host.place(pillScreen(), IslandPresentation::full, 0);
    IslandPanel& panel = host.panel();

    const auto press = [&](QPoint at) {
        windows.focusRequests.clear();
        QMouseEvent event(QEvent::MouseButtonPress, at, panel.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(panel.windowHandle(), &event);
        QMouseEvent release(QEvent::MouseButtonRelease, at, panel.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(panel.windowHandle(), &release);
        return windows.focusRequests.size();
    };
    const QPoint onButton(190, 32), onField(300, 32), onReadOnly(420, 32), onEditor(250, 90), onBody(362, 150);
    // Not allowed: nothing takes it.
    EXPECT_EQ(press(onField), 0u);

    panel.setAllowsKey(true);
    EXPECT_EQ(press(onButton), 0u);
    EXPECT_EQ(press(onBody), 0u);
    EXPECT_EQ(press(onReadOnly), 0u);
    EXPECT_EQ(press(onField), 1u);
    EXPECT_EQ(press(onEditor), 1u);
}

TEST_F(IslandWindowHostTest, theTrimShowsOnlyOnTheOpenIslandAndRedrawsOnlyForANewShape) {
    ASSERT_EQ(settings.islandTrim.value(), IslandTrimStyle::blossom);
    IslandTrimLayer& trim = host.canvas().trim();
    host.place(pillScreen(), IslandPresentation::compact, 0);
    EXPECT_FALSE(trim.shownKey());

    host.reshape(IslandPresentation::expanded, 0, true);
    ASSERT_TRUE(trim.shownKey());
    EXPECT_EQ(trim.shownKey()->rfind("blossom|false|{{142, 236}, {440, 124}}|", 0), 0u) << *trim.shownKey();
    EXPECT_EQ(trim.buildCount(), 1);
    host.reshape(IslandPresentation::expanded, 0, true);
    EXPECT_EQ(trim.buildCount(), 1);
    host.reshape(IslandPresentation::full, 0, true);
    EXPECT_EQ(trim.buildCount(), 2);

    host.reshape(IslandPresentation::compact, 0, true);
    EXPECT_FALSE(trim.shownKey());
    queue.advance(1);
    EXPECT_EQ(trim.opacity(), 0);

    settings.islandTrim.set(IslandTrimStyle::none);
    host.reshape(IslandPresentation::full, 0, true);
    EXPECT_FALSE(trim.shownKey());
}

TEST_F(IslandWindowHostTest, drawsABlackIslandInsideTheOutlineOnly) {
    settings.islandTrim.set(IslandTrimStyle::none);
    host.place(pillScreen(), IslandPresentation::expanded, 0);
    const QImage image = RenderSupport::render(host.panel());
    // Expanded (142, 236, 440, 124) bottom-left is (142, 3, 440, 124) from the top left.
    EXPECT_EQ(image.pixel(362, 60), qRgba(0, 0, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(362, 200)), 0);
    EXPECT_EQ(qAlpha(image.pixel(143, 125)), 0);  // cut by the rounded bottom corner
    EXPECT_EQ(qAlpha(image.pixel(100, 60)), 0);
}

TEST(IslandWindowHostOverlay, clicksOutsideTheOverlaysHitRectanglesReachTheContentBelow) {
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, std::filesystem::temp_directory_path() / "korvid-no-support-folder");
    FakePanelWindows windows;
    VirtualMainQueue queue;
    auto* content = new QWidget;
    content->setObjectName("content");
    auto* overlay = new QWidget;
    auto* button = new QWidget(overlay);
    button->setObjectName("satellite");
    button->setGeometry(10, 300, 24, 24);  // top-left coordinates of the window
    IslandWindowHost host(content, overlay, windows, queue, settings);
    host.place(pillScreen(), IslandPresentation::full, 0);

    IslandCanvas& canvas = host.canvas();
    const auto hit = [&](int x, int y) {
        QWidget* widget = canvas.childAt(x, y);
        return widget ? widget->objectName() : QString();
    };
    EXPECT_EQ(hit(362, 100), QStringLiteral("content"));
    EXPECT_NE(hit(20, 310), QStringLiteral("satellite"));  // no hit rectangles yet

    // The button's rectangle in window coordinates with the origin at the bottom left.
    host.setOverlayHitRects([] { return std::vector<Rect>{Rect(10, 363 - 300 - 24, 24, 24)}; });
    EXPECT_EQ(hit(20, 310), QStringLiteral("satellite"));
    EXPECT_EQ(hit(362, 100), QStringLiteral("content"));
    EXPECT_TRUE(windows.takesInput(host.panel().nativeId(), 20, 310));
}

TEST_F(IslandWindowHostTest, pointerActivityOverThePanelIsReported) {
    int activity = 0;
    host.canvas().onPointerActivity = [&] { ++activity; };
    host.place(pillScreen(), IslandPresentation::compact, 0);
    QWindow* window = host.panel().windowHandle();
    ASSERT_NE(window, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(362, 10), QPointF(362, 10), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(window, &move);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
    EXPECT_EQ(activity, 2);
}

}  // namespace
