#include "Platform/Fake/FakeEventMonitorBackend.h"
#include "Platform/Qt/QtEventMonitorBackend.h"

#include "QtTestApplication.h"
#include "tests/nowplaying/TestProcess.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Type = EventMonitorEventType;

// A widget that counts the presses that reach it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

class QtEventMonitorBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureQtApplication(); }

    void press(QWidget& widget, QPointF at) {
        QMouseEvent event(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget.windowHandle(), &event);
    }
};

TEST_F(QtEventMonitorBackendTest, LocalMonitorsSeeOurWindowsEventsOnceAndMaySwallowThem) {
    QtEventMonitorBackend backend;
    PressCounter widget;
    widget.resize(200, 100);
    widget.show();
    ASSERT_NE(widget.windowHandle(), nullptr);

    std::vector<EventMonitorEvent> seen;
    bool swallow = false;
    const auto token = backend.addLocalMonitor(EventMonitorMask::of({Type::leftMouseDown}),
                                               [&](const EventMonitorEvent& e) -> std::optional<EventMonitorEvent> {
                                                   seen.push_back(e);
                                                   if (swallow) return std::nullopt;
                                                   return e;
                                               });
    ASSERT_TRUE(token);

    press(widget, {20, 30});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, Type::leftMouseDown);
    EXPECT_EQ(seen[0].x, widget.mapToGlobal(QPointF(20, 30)).x());
    EXPECT_EQ(widget.presses, 1) << "let through";

    swallow = true;
    press(widget, {20, 30});
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(widget.presses, 1) << "swallowed";

    backend.removeMonitor(*token);
    press(widget, {20, 30});
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(widget.presses, 2);
}

TEST_F(QtEventMonitorBackendTest, GlobalMonitorsGoToTheGlobalBackend) {
    FakeEventMonitorBackend global;
    {
        QtEventMonitorBackend backend(&global);
        int calls = 0;
        const auto token =
            backend.addGlobalMonitor(EventMonitorMask::of({Type::mouseMoved}), [&](const auto&) { ++calls; });
        ASSERT_TRUE(token);
        global.sendGlobal(EventMonitorEvent{});
        EXPECT_EQ(calls, 1);
        backend.removeMonitor(*token);
        EXPECT_EQ(global.globalCount(), 0u);
        backend.addGlobalMonitor(EventMonitorMask::of({Type::mouseMoved}), [](const auto&) {});
    }
    EXPECT_EQ(global.globalCount(), 0u) << "the backend's own monitors go with it";
    EXPECT_FALSE(
        QtEventMonitorBackend().addGlobalMonitor(EventMonitorMask::of({Type::mouseMoved}), [](const auto&) {}));
}

TEST_F(QtEventMonitorBackendTest, GlobalMonitorsSkipEventsThatWentToOurOwnWindows) {
    FakeEventMonitorBackend global;
    QtEventMonitorBackend backend(&global);
    std::vector<EventMonitorEvent> seen;
    backend.addGlobalMonitor(EventMonitorMask::of({Type::leftMouseDown}),
                             [&](const EventMonitorEvent& e) { seen.push_back(e); });

    QWidget panel;
    panel.setGeometry(100, 100, 200, 100);
    panel.show();
    ASSERT_TRUE(panel.windowHandle());
    panel.windowHandle()->setMask(QRegion(0, 0, 100, 100));  // only the left half takes input

    const EventMonitorEvent inside{Type::leftMouseDown, 150, 150, 0, 0, 0};
    const EventMonitorEvent outsideMask{Type::leftMouseDown, 250, 150, 0, 0, 0};
    const EventMonitorEvent elsewhere{Type::leftMouseDown, 20, 20, 0, 0, 0};
    global.sendGlobal(inside);
    global.sendGlobal(outsideMask);
    global.sendGlobal(elsewhere);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], outsideMask);
    EXPECT_EQ(seen[1], elsewhere);

    panel.hide();
    global.sendGlobal(inside);
    EXPECT_EQ(seen.size(), 3u) << "a hidden window takes nothing";
}

TEST_F(QtEventMonitorBackendTest, APressOnOurWindowStaysOursWhenItsGlobalReportComesAfterTheWindowChanged) {
    FakeEventMonitorBackend global;
    QtEventMonitorBackend backend(&global);
    std::vector<EventMonitorEvent> seen;
    backend.addGlobalMonitor(EventMonitorMask::of({Type::leftMouseDown, Type::rightMouseDown}),
                             [&](const EventMonitorEvent& e) { seen.push_back(e); });

    QWidget panel;
    panel.setGeometry(100, 100, 200, 100);
    panel.show();
    ASSERT_TRUE(panel.windowHandle());

    // The press reaches the panel, and what it does there at once (a section
    // change) leaves the panel taking input elsewhere, before the global
    // report of the same press arrives.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), QPointF(150, 150), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    press.setTimestamp(4242);
    QCoreApplication::sendEvent(panel.windowHandle(), &press);
    panel.windowHandle()->setMask(QRegion(150, 0, 50, 100));

    EventMonitorEvent report{Type::leftMouseDown, 150, 150, 0, 0, 0};
    report.timestamp = 4242;
    global.sendGlobal(report);
    EXPECT_TRUE(seen.empty()) << "the press went to our window";

    // Another press there, at a later time or of unknown time, is judged by the window as it is now.
    struct Case {
        const char* name;
        Type type;
        std::uint64_t timestamp;
    };
    for (const Case& c : {Case{"later", Type::leftMouseDown, 4300}, Case{"unstamped", Type::leftMouseDown, 0},
                          Case{"other button", Type::rightMouseDown, 4242}}) {
        SCOPED_TRACE(c.name);
        seen.clear();
        EventMonitorEvent other = report;
        other.type = c.type;
        other.timestamp = c.timestamp;
        global.sendGlobal(other);
        EXPECT_EQ(seen.size(), 1u);
    }
}

// A press the global backend found on one of our windows, or on the frame
// the window manager drew round it, is ours: also when what it pressed (a
// frame's close button) closed the window before the report arrived.
TEST_F(QtEventMonitorBackendTest, APressOnOurWindowOrItsFrameIsOursAlsoOnceTheWindowClosed) {
    FakeEventMonitorBackend global;
    QtEventMonitorBackend backend(&global);
    std::vector<EventMonitorEvent> seen;
    backend.addGlobalMonitor(EventMonitorMask::of({Type::leftMouseDown}),
                             [&](const EventMonitorEvent& e) { seen.push_back(e); });

    QWidget settings;
    settings.setGeometry(100, 100, 200, 100);
    settings.show();
    ASSERT_TRUE(settings.windowHandle());
    const auto ours = static_cast<std::uint64_t>(settings.windowHandle()->winId());
    settings.hide();

    // Above the window's area: its title bar.
    EventMonitorEvent press{Type::leftMouseDown, 290, 90, 0, 0, 0};
    press.windowUnderPointer = ours;
    global.sendGlobal(press);
    EXPECT_TRUE(seen.empty()) << "a press on our window's frame counted as another application's";

    press.windowUnderPointer = ours + 1000;  // another application's window there
    global.sendGlobal(press);
    EXPECT_EQ(seen.size(), 1u);

    // Far from where it was: our window, held inside another application's
    // (a tray's embedded icon).
    EventMonitorEvent embedded{Type::leftMouseDown, 900, 700, 0, 0, 0};
    embedded.windowUnderPointer = ours + 1000;
    embedded.innermostWindowUnderPointer = ours;
    global.sendGlobal(embedded);
    EXPECT_EQ(seen.size(), 1u) << "a press on our window inside another application's counted as that application's";
}

// Whether a press inside the frame of a window of ours that is hidden by the
// time the report arrives was ours depends on when the window went: one that
// went after the press (the press closed it: a frame's close button, tapped)
// took it; one that went before it (a menu or tooltip a moment earlier) left
// the place to the application below, however recently it went.
TEST_F(QtEventMonitorBackendTest, APressWhereOurWindowJustHidIsOursOnlyWhenTheWindowWentAfterThePress) {
    FakeEventMonitorBackend global;
    QtEventMonitorBackend backend(&global);
    std::vector<EventMonitorEvent> seen;
    backend.addGlobalMonitor(EventMonitorMask::of({Type::leftMouseDown, Type::rightMouseDown}),
                             [&](const EventMonitorEvent& e) { seen.push_back(e); });

    QWidget popup, other;
    popup.setGeometry(100, 100, 200, 100);
    other.setGeometry(600, 100, 100, 100);
    popup.show();
    other.show();
    ASSERT_TRUE(popup.windowHandle() && other.windowHandle());
    const auto popupId = static_cast<std::uint64_t>(popup.windowHandle()->winId());
    const auto otherId = static_cast<std::uint64_t>(other.windowHandle()->winId());
    popup.hide();
    other.hide();
    const std::uint64_t application = popupId + otherId + 1000;  // another application's window below

    struct Case {
        const char* name;
        Type type;
        double x, y;
        std::uint64_t under;
        std::vector<std::uint64_t> hiddenSincePress;
        bool ours;
    };
    const Case cases[] = {
        {"it went before the press, another application below", Type::leftMouseDown, 150, 150, application, {}, false},
        {"it went before the press, nothing below", Type::leftMouseDown, 150, 150, 0, {}, false},
        {"it went after the press", Type::leftMouseDown, 290, 190, application, {popupId}, true},
        {"it went after the press, nothing below", Type::rightMouseDown, 110, 110, 0, {otherId, popupId}, true},
        {"another of ours went after the press", Type::leftMouseDown, 150, 150, application, {otherId}, false},
        {"it went after a press beside it", Type::leftMouseDown, 350, 150, application, {popupId}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        EventMonitorEvent press{c.type, c.x, c.y, 0, 0, 0};
        press.windowUnderPointer = c.under;
        press.windowsHiddenSincePress = c.hiddenSincePress;
        global.sendGlobal(press);
        EXPECT_EQ(seen.empty(), c.ours);
    }
}

// The global backend reports the window system's pixels; the monitors get
// points, and windows and presses are compared in points, at whatever scale
// Qt runs (QT_SCALE_FACTOR). The test after this one runs this one at 1.5
// and 2 in a process of its own.
TEST_F(QtEventMonitorBackendTest, GlobalEventsArriveInPointsAndAreJudgedInPoints) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const double ratio = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    // Where the window system puts a point: the screen keeps its top left.
    const auto native = [&](double x, double y) {
        return QPointF(origin.x() + (x - origin.x()) * ratio, origin.y() + (y - origin.y()) * ratio);
    };
    FakeEventMonitorBackend global;
    QtEventMonitorBackend backend(&global);
    std::vector<EventMonitorEvent> seen;
    backend.addGlobalMonitor(EventMonitorMask::of({Type::leftMouseDown, Type::mouseMoved}),
                             [&](const EventMonitorEvent& e) { seen.push_back(e); });

    // Both on the screen at every scale tried (800 by 600 pixels here).
    QWidget panel, settings;
    panel.setGeometry(40, 40, 120, 60);
    settings.setGeometry(40, 140, 120, 60);
    panel.show();
    settings.show();
    ASSERT_TRUE(panel.windowHandle() && settings.windowHandle());
    const auto settingsId = static_cast<std::uint64_t>(settings.windowHandle()->winId());
    settings.hide();
    const std::uint64_t application = settingsId + 1000;

    struct Case {
        const char* name;
        Type type;
        double x, y;  // points
        std::uint64_t under;
        std::vector<std::uint64_t> hiddenSincePress;
        bool ours;
    };
    const Case cases[] = {
        {"moving elsewhere", Type::mouseMoved, 250, 30, 0, {}, false},
        {"a press in the panel, near its top left", Type::leftMouseDown, 45, 45, 0, {}, true},
        {"a press in the panel, near its bottom right", Type::leftMouseDown, 155, 95, 0, {}, true},
        {"a press right of the panel", Type::leftMouseDown, 170, 70, 0, {}, false},
        {"a press below the panel", Type::leftMouseDown, 100, 110, 0, {}, false},
        {"a press the hidden window took, near its bottom right",
         Type::leftMouseDown,
         155,
         195,
         application,
         {settingsId},
         true},
        {"a press beside the hidden window", Type::leftMouseDown, 170, 170, application, {settingsId}, false},
        {"a press where the window was before it went", Type::leftMouseDown, 45, 145, application, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        const QPointF at = native(c.x, c.y);
        EventMonitorEvent event{c.type, at.x(), at.y(), 0, 0, 0};
        event.windowUnderPointer = c.under;
        event.windowsHiddenSincePress = c.hiddenSincePress;
        global.sendGlobal(event);
        EXPECT_EQ(seen.size(), c.ours ? 0u : 1u);
        if (!c.ours && seen.size() == 1) {
            EXPECT_NEAR(seen[0].x, c.x, 1e-6);
            EXPECT_NEAR(seen[0].y, c.y, 1e-6);
        }
    }
}

TEST(QtEventMonitorBackendScaleTest, GlobalEventsArriveInPointsAndAreJudgedInPointsAtScales1_5And2) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (const char* scale : {"1.5", "2"}) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + scale);
        const auto run = runProgram(
            {self, "--gtest_filter=QtEventMonitorBackendTest.GlobalEventsArriveInPointsAndAreJudgedInPoints"},
            {{"QT_QPA_PLATFORM", "offscreen"}, {"QT_SCALE_FACTOR", scale}}, std::chrono::seconds(120));
        ASSERT_TRUE(run) << "the test did not run to its end";
        EXPECT_EQ(run->status, 0) << run->output;
        EXPECT_NE(run->output.find("[  PASSED  ] 1 test"), std::string::npos) << run->output;
    }
}

// Qt's wheel deltas as the monitors report them: lines (eighths of a degree
// / 120) or touchpad points, positive to the right and up, Shift turning a
// vertical wheel sideways (down to the right), phases carried over.
TEST_F(QtEventMonitorBackendTest, WheelEventsArriveInLinesOrPointsPositiveRightAndUp) {
    QtEventMonitorBackend backend;
    QWidget panel;
    panel.setGeometry(100, 100, 200, 100);
    panel.show();
    ASSERT_TRUE(panel.windowHandle());
    std::vector<EventMonitorEvent> seen;
    backend.addLocalMonitor(EventMonitorMask::of({Type::scrollWheel}),
                            [&](const EventMonitorEvent& e) -> std::optional<EventMonitorEvent> {
                                seen.push_back(e);
                                return e;
                            });
    struct Case {
        const char* name;
        QPoint pixels, angle;
        Qt::KeyboardModifiers modifiers;
        Qt::ScrollPhase phase;
        double x, y;
        bool precise;
        ScrollPhase expectedPhase;
    };
    const auto wheel = Qt::NoScrollPhase;
    const auto none = ScrollPhase::none;
    const Case cases[] = {
        {"notch up (button 4)", {}, {0, 120}, Qt::NoModifier, wheel, 0, 1, false, none},
        {"notch down (button 5)", {}, {0, -120}, Qt::NoModifier, wheel, 0, -1, false, none},
        {"notch left (button 6)", {}, {120, 0}, Qt::NoModifier, wheel, -1, 0, false, none},
        {"notch right (button 7)", {}, {-120, 0}, Qt::NoModifier, wheel, 1, 0, false, none},
        {"an eighth of a notch", {}, {0, -15}, Qt::NoModifier, wheel, 0, -0.125, false, none},
        {"Shift, notch down", {}, {0, -120}, Qt::ShiftModifier, wheel, 1, 0, false, none},
        {"Shift, notch up", {}, {0, 120}, Qt::ShiftModifier, wheel, -1, 0, false, none},
        {"Shift, notch right", {}, {-120, 0}, Qt::ShiftModifier, wheel, 1, 0, false, none},
        {"touchpad right", {-30, 4}, {-90, 12}, Qt::NoModifier, Qt::ScrollUpdate, 30, 4, true, ScrollPhase::changed},
        {"touchpad begins", {0, 2}, {0, 6}, Qt::NoModifier, Qt::ScrollBegin, 0, 2, true, ScrollPhase::began},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        QWheelEvent event(QPointF(20, 30), QPointF(120, 130), c.pixels, c.angle, Qt::NoButton, c.modifiers, c.phase,
                          false);
        QCoreApplication::sendEvent(panel.windowHandle(), &event);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].type, Type::scrollWheel);
        EXPECT_EQ(seen[0].scrollDeltaX, c.x);
        EXPECT_EQ(seen[0].scrollDeltaY, c.y);
        EXPECT_EQ(seen[0].hasPreciseScrollingDeltas, c.precise);
        EXPECT_EQ(seen[0].scrollPhase, c.expectedPhase);
        EXPECT_EQ(seen[0].x, 120);
    }
}

}  // namespace
