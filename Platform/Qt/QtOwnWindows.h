#pragma once

// Our own windows from Qt: the focus window (QGuiApplication::focusWindow),
// whether a visible top-level window is a dialog, a popup (menus, combo-box
// lists), modal, or carries kTakesKeysWhileShownProperty, and what the island
// does for the windows on screen. The state is looked at again whenever one
// of our windows is shown or hidden (an event filter on the application), once
// more on the next turn of the event loop (a window may finish hiding after
// its hide event, and a window is on screen only after its show event), and
// whenever the focus moves; changed() is sent when it differs from the last one.
//
// The same filter places every framed window (isPlaced) in its show event,
// before the window system maps it: the frame goes where WindowPlacement puts
// it (a window shown again is checked against the screens Qt knows then, and
// so is a window on screen sent kBroughtForwardEvent), and what the island
// does for it is kept in the window's kIslandProperty. The frame is the
// window's size and the decoration the window manager put round the last of
// our windows that had the keyboard (or kAssumedMargins before any did); the
// window is moved by its client area, so a decoration smaller than the one
// assumed leaves the frame lower, never higher.
//
// Given an OnScreenWindows, the filter also tells it of every top-level
// window of ours that the window manager takes over (neither a popup, a
// tooltip nor a window that bypasses the manager) as Qt shows it and hides
// it, so that one whose map the manager loses is shown again. Main thread only.

#include "Platform/OwnWindows.h"
#include "Platform/Subject.h"

#include <QMargins>
#include <QObject>

class OnScreenWindows;
class QWidget;
class QWindow;

class QtOwnWindows final : public QObject, public OwnWindows {
public:
    // The window property (an int, WindowPlacement::Island) that says what
    // the island does while the window is on screen.
    static constexpr const char* kIslandProperty = "korvidIslandForWindow";
    // The decoration assumed round a window before any was seen, in points:
    // more than most window managers draw at the top, so that the frame stays
    // below the island.
    static constexpr QMargins kAssumedMargins{2, 32, 2, 2};

    // `onScreen` (which must outlive this) keeps the windows Qt shows on screen; none leaves them to Qt.
    explicit QtOwnWindows(OnScreenWindows* onScreen = nullptr);
    ~QtOwnWindows() override;

    State state() const override { return state_; }
    Publisher<std::monostate> changed() const override { return changed_.publisher(); }
    void keepClearOfIsland(ClearanceSource source) override { clearance_ = std::move(source); }

    // The decoration assumed round the next window placed.
    QMargins assumedMargins() const { return margins_; }

    // Whether a visible window expects the keys while it is on screen.
    static bool takesKeysWhileShown(const QWindow& window);
    // Whether the window is placed as it is shown: a normal window or a
    // dialog with the window manager's frame, neither maximized nor fullscreen.
    static bool isPlaced(const QWidget& window);
    // Whether the window manager takes the window over when it is shown: a
    // top-level window that is neither a popup, a tooltip nor one that
    // bypasses the manager, framed or not.
    static bool isManaged(const QWindow& window);
    // The state as Qt's windows are now.
    static State current();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshSoon();
    void place(QWidget& window);
    // Keeps the decoration of a framed window on screen, once the window manager has drawn it.
    void learnMargins(QWindow* window);

    // Tells onScreen_ that `window` was shown or hidden.
    void followVisibility(QWindow& window, bool shown);

    OnScreenWindows* onScreen_;
    State state_;
    bool refreshPosted_ = false;
    Subject<std::monostate> changed_;
    ClearanceSource clearance_;
    QMargins margins_ = kAssumedMargins;
};
