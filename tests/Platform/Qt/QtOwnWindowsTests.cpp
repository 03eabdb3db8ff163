#include "Platform/Qt/QtOwnWindows.h"

#include "Platform/OnScreenWindows.h"
#include "QtTestApplication.h"

#include <QDialog>
#include <QMenu>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <QScreen>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

class QtOwnWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureQtApplication(); }

    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

TEST_F(QtOwnWindowsTest, DialogsPopupsModalWindowsAndWindowsThatAskTakeTheKeysWhileShown) {
    QtOwnWindows own;
    int changes = 0;
    Cancellable watch = own.changed().sink([&](std::monostate) { ++changes; });
    ASSERT_FALSE(own.state().keyTakerShown);

    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        bool takesKeys;
    };
    const Case cases[] = {
        {"a plain window (the settings window)", [] { return new QWidget(nullptr, Qt::Window); }, false},
        {"a tooltip", [] { return new QWidget(nullptr, Qt::ToolTip); }, false},
        {"a dialog", [] { return new QDialog; }, true},
        {"a menu", [] { return new QMenu; }, true},
        {"a modal window",
         [] {
             auto* window = new QWidget(nullptr, Qt::Window);
             window->setWindowModality(Qt::ApplicationModal);
             return window;
         },
         true},
        {"a window that asks (the shelf's preview)",
         [] {
             auto* window = new QWidget(nullptr, Qt::Window);
             window->winId();  // makes the native window
             window->windowHandle()->setProperty(OwnWindows::kTakesKeysWhileShownProperty, true);
             return window;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes = 0;
        std::unique_ptr<QWidget> window(c.make());
        window->resize(200, 100);
        window->show();
        EXPECT_EQ(own.state().keyTakerShown, c.takesKeys) << "told at once, when shown";
        settle();
        EXPECT_EQ(own.state().keyTakerShown, c.takesKeys);
        window->hide();
        settle();
        EXPECT_FALSE(own.state().keyTakerShown);
        if (c.takesKeys) {
            EXPECT_GE(changes, 2) << "shown and hidden are announced";
        }
        // Gone while shown.
        window->show();
        settle();
        window.reset();
        settle();
        EXPECT_FALSE(own.state().keyTakerShown);
    }
}

TEST_F(QtOwnWindowsTest, TheWindowWithTheKeyboardIsNamedByItsNativeId) {
    QtOwnWindows own;
    QWidget window(nullptr, Qt::Window);
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    settle();
    if (QGuiApplication::focusWindow() != window.windowHandle()) GTEST_SKIP() << "the platform gave no focus";
    EXPECT_EQ(own.state().focused, static_cast<std::uint64_t>(window.winId()));
}

// A 1000 × 700 work area under an island that covers its top 300 points
// open (400 wide) and 30 closed (200 wide).
const WindowPlacement::Clearance kClearance{Rect(0, 0, 1000, 700), Rect(300, 0, 400, 300), Rect(400, 0, 200, 30)};

// Where the window's client area goes for its frame to be at `frame`.
QPoint clientFor(const QtOwnWindows& own, QPoint frame) {
    return frame + QPoint(own.assumedMargins().left(), own.assumedMargins().top());
}

TEST_F(QtOwnWindowsTest, FramedWindowsArePlacedClearOfTheIslandAsTheyAreShownAndTellWhatItDoes) {
    using Island = WindowPlacement::Island;
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        QSize size;
        // The frame's top left and what the island does; none: left where it was.
        std::optional<std::pair<QPoint, Island>> placed;
    };
    const Case cases[] = {
        {"a window with room below the open island",
         [] { return new QWidget(nullptr, Qt::Window); },
         {400, 200},
         std::pair{QPoint(298, 308 + (392 - 234) / 2), Island::stays}},
        {"a dialog without: the island closes",
         [] { return new QDialog; },
         {600, 400},
         std::pair{QPoint(198, 38 + (662 - 434) / 2), Island::closes}},
        {"a window taller than the room below the closed island: it hides",
         [] { return new QWidget(nullptr, Qt::Window); },
         {600, 680},
         std::pair{QPoint(198, 0), Island::hides}},
        {"a frameless window",
         [] { return new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint); },
         {400, 200},
         std::nullopt},
        {"a tooltip", [] { return new QWidget(nullptr, Qt::ToolTip); }, {400, 200}, std::nullopt},
        {"a popup", [] { return new QMenu; }, {400, 200}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtOwnWindows own;
        own.keepClearOfIsland([] { return std::optional(kClearance); });
        std::unique_ptr<QWidget> window(c.make());
        window->setGeometry(QRect(QPoint(5, 5), c.size));
        const QPoint expected = c.placed ? clientFor(own, c.placed->first) : QPoint(5, 5);
        window->show();
        settle();
        EXPECT_EQ(window->geometry(), QRect(expected, c.size));
        EXPECT_EQ(own.state().island, c.placed ? c.placed->second : Island::stays);
        window->hide();
        settle();
        EXPECT_EQ(own.state().island, Island::stays) << "only while the window is on screen";
    }
}

TEST_F(QtOwnWindowsTest, AWindowShownAgainStaysWhereTheUserLeftItUnlessTheIslandCoversItOrNoScreenHoldsIt) {
    QtOwnWindows own;
    WindowPlacement::Clearance clearance = kClearance;
    own.keepClearOfIsland([&] { return std::optional(clearance); });
    QWidget window(nullptr, Qt::Window);
    window.resize(400, 200);
    window.show();
    settle();
    window.hide();
    settle();
    const QMargins m = own.assumedMargins();
    const int frameWidth = 400 + m.left() + m.right();
    const int frameHeight = 200 + m.top() + m.bottom();
    const QPoint placedAnew = clientFor(own, QPoint((1000 - frameWidth + 1) / 2, 308 + (392 - frameHeight + 1) / 2));
    // The one screen Qt knows, narrower than the clearance's work area.
    const QRect screen = window.screen()->geometry();
    ASSERT_LT(screen.right(), 1000);
    ASSERT_GE(screen.bottom(), 400 + frameHeight);

    // Moved by the user to the screen's right edge, then shown again: it stays.
    const QPoint atTheEdge = clientFor(own, QPoint(screen.right() + 1 - frameWidth, 400));
    window.setGeometry(QRect(atTheEdge, window.size()));
    window.show();
    settle();
    EXPECT_EQ(window.geometry().topLeft(), atTheEdge);
    EXPECT_EQ(own.state().island, WindowPlacement::Island::stays);
    window.hide();
    settle();

    // A point further right, off every screen (as on a screen since
    // unplugged), though clear of the island: placed anew.
    window.setGeometry(QRect(atTheEdge + QPoint(1, 0), window.size()));
    window.show();
    settle();
    EXPECT_EQ(window.geometry().topLeft(), placedAnew);
    window.hide();
    settle();

    // The island has grown over the place the user left it: placed anew, below it.
    window.setGeometry(QRect(atTheEdge, window.size()));
    clearance.open = Rect(0, 0, 1000, 450);
    const QPoint below = clientFor(own, QPoint((1000 - frameWidth + 1) / 2, 458 + (242 - frameHeight + 1) / 2));
    window.show();
    settle();
    EXPECT_EQ(window.geometry().topLeft(), below);

    // Without an island, a window is centred in its screen's work area.
    own.keepClearOfIsland(nullptr);
    QWidget other(nullptr, Qt::Window);
    other.resize(400, 200);
    const QPoint offset = clientFor(own, QPoint(0, 0));
    other.show();
    settle();
    const QRect area = other.screen()->availableGeometry();
    const QPoint frame = other.geometry().topLeft() - offset;
    EXPECT_NEAR(frame.x(), area.x() + (area.width() - frameWidth) / 2.0, 1);
    EXPECT_NEAR(frame.y(), area.y() + (area.height() - frameHeight) / 2.0, 1);
}

// A window brought forward while on screen is checked as one shown again: it
// stays where it is while the island leaves it clear, and is placed anew once
// the island covers it, the state then saying what the island does for it.
TEST_F(QtOwnWindowsTest, AWindowBroughtForwardOnScreenIsCheckedAsOneShownAgain) {
    QtOwnWindows own;
    WindowPlacement::Clearance clearance = kClearance;
    own.keepClearOfIsland([&] { return std::optional(clearance); });
    QWidget window(nullptr, Qt::Window);
    window.resize(400, 200);
    window.show();
    settle();
    const QPoint placed = window.geometry().topLeft();
    const auto bringForward = [&] {
        QEvent event(QEvent::Type(OwnWindows::kBroughtForwardEvent));
        QCoreApplication::sendEvent(&window, &event);
        settle();
    };

    bringForward();
    EXPECT_EQ(window.geometry().topLeft(), placed);
    EXPECT_EQ(own.state().island, WindowPlacement::Island::stays);

    // The open island has grown over it, leaving too little room below: the
    // window goes below the closed island, which the island closes for.
    clearance.open = Rect(0, 0, 1000, 600);
    bringForward();
    const QMargins m = own.assumedMargins();
    const int frameWidth = 400 + m.left() + m.right(), frameHeight = 200 + m.top() + m.bottom();
    EXPECT_EQ(window.geometry().topLeft(),
              clientFor(own, QPoint((1000 - frameWidth + 1) / 2, 38 + (662 - frameHeight + 1) / 2)));
    EXPECT_EQ(own.state().island, WindowPlacement::Island::closes);
}

// What the window system is told of the windows Qt shows and hides, in order.
class RecordedOnScreen final : public OnScreenWindows {
public:
    void shown(WindowId window, std::string title) override { calls.push_back({true, window, std::move(title)}); }
    void hidden(WindowId window) override { calls.push_back({false, window, {}}); }

    struct Call {
        bool shown;
        WindowId window;
        std::string title;
        friend bool operator==(const Call&, const Call&) = default;
    };
    std::vector<Call> calls;
};

TEST_F(QtOwnWindowsTest, TheWindowsTheWindowManagerTakesOverAreKeptOnScreenWhileQtShowsThem) {
    RecordedOnScreen onScreen;
    QtOwnWindows own(&onScreen);
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        bool kept;
    };
    const Case cases[] = {
        {"a framed window (the settings window)", [] { return new QWidget(nullptr, Qt::Window); }, true},
        {"a frameless window above the others (the island)",
         [] {
             return new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                             Qt::WindowDoesNotAcceptFocus);
         },
         true},
        {"a dialog", [] { return new QDialog; }, true},
        {"a tool window", [] { return new QWidget(nullptr, Qt::Tool); }, true},
        {"a menu", [] { return new QMenu; }, false},
        {"a tooltip", [] { return new QWidget(nullptr, Qt::ToolTip); }, false},
        {"a window that bypasses the window manager",
         [] { return new QWidget(nullptr, Qt::Window | Qt::BypassWindowManagerHint); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onScreen.calls.clear();
        std::unique_ptr<QWidget> window(c.make());
        window->setWindowTitle(QStringLiteral("Korvid Test"));
        window->resize(200, 100);
        window->show();
        settle();
        const auto id = static_cast<OnScreenWindows::WindowId>(window->winId());
        window->hide();
        settle();
        // Gone while shown.
        window->show();
        settle();
        window.reset();
        settle();
        using Call = RecordedOnScreen::Call;
        if (c.kept) {
            EXPECT_EQ(onScreen.calls,
                      (std::vector<Call>{
                          {true, id, "Korvid Test"}, {false, id, {}}, {true, id, "Korvid Test"}, {false, id, {}}}));
        } else {
            EXPECT_TRUE(onScreen.calls.empty());
        }
    }
}

}  // namespace
