#pragma once

// Our own windows from Qt: the focus window (QGuiApplication::focusWindow),
// and whether a visible top-level window is a dialog, a popup (menus,
// combo-box lists), modal, or carries kTakesKeysWhileShownProperty. The state
// is looked at again whenever one of our windows is shown or hidden (an event
// filter on the application), once more on the next turn of the event loop
// (a window may finish hiding after its hide event), and whenever the focus
// moves; changed() is sent when it differs from the last one. Main thread only.

#include "Platform/OwnWindows.h"
#include "Platform/Subject.h"

#include <QObject>

class QWindow;

class QtOwnWindows final : public QObject, public OwnWindows {
public:
    QtOwnWindows();
    ~QtOwnWindows() override;

    State state() const override { return state_; }
    Publisher<std::monostate> changed() const override { return changed_.publisher(); }

    // Whether a visible window expects the keys while it is on screen.
    static bool takesKeysWhileShown(const QWindow& window);
    // The state as Qt's windows are now.
    static State current();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshSoon();

    State state_;
    bool refreshPosted_ = false;
    Subject<std::monostate> changed_;
};
