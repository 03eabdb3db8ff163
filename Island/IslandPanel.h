#pragma once

// The island's window: frameless, translucent, a top-level window without a
// taskbar entry that floats above other windows on every workspace. It takes
// pointer input only where its input shape says (PanelWindows).
//
// The window manager never gives it the keyboard focus, neither on a click
// nor when it appears: a click on a button, a tab or the island's body leaves
// the focus in the user's window. While allowsKey is on (off at creation) the
// panel takes the focus itself when a press lands on a view that takes typed
// text (a text field or editor), or when makeKey() is called. Its views'
// tooltips show on hover all the same.

#include "Platform/PanelWindows.h"

#include <QWidget>

class IslandPanel : public QWidget {
    Q_OBJECT

public:
    explicit IslandPanel(PanelWindows& windows, QWidget* parent = nullptr);

    // Whether the panel may become the focused window (a section that takes typing).
    bool allowsKey() const { return allowsKey_; }
    void setAllowsKey(bool allows);
    // Takes the keyboard focus when allowed; false otherwise or when refused.
    bool makeKey();

    // Whether `widget` (or the view it belongs to) takes typed text.
    static bool takesTypedText(const QWidget* widget);

    PanelWindows::WindowId nativeId();
    // Asks the window manager again to keep the panel above and on every workspace.
    void keepAboveOnAllWorkspaces();

    PanelWindows& windows() const { return windows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PanelWindows& windows_;
    bool allowsKey_ = false;
};
