#include "Platform/Fake/FakeEventMonitorBackend.h"
#include "Platform/Qt/QtEventMonitorBackend.h"

#include "QtTestApplication.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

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

    // The window system looked after the window had gone, and found the
    // window below; the press lies inside the frame of the window that just hid.
    EventMonitorEvent late{Type::leftMouseDown, 150, 150, 0, 0, 0};
    late.windowUnderPointer = ours + 1000;
    global.sendGlobal(late);
    EXPECT_EQ(seen.size(), 1u) << "a press on the window that just hid counted as another application's";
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
