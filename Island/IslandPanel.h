#pragma once

// The island's window: frameless, translucent, a top-level window without a
// taskbar entry that floats above other windows on every workspace and never
// takes the keyboard focus unless allowed to (allowsKey, off at creation).
// It takes pointer input only where its input shape says (PanelWindows).

#include "Platform/PanelWindows.h"

#include <QWidget>

class IslandPanel : public QWidget {
    Q_OBJECT

public:
    explicit IslandPanel(PanelWindows& windows, QWidget* parent = nullptr);

    // While true the panel may become the focused window (a section that takes
    // typing); while false it never takes focus.
    bool allowsKey() const { return allowsKey_; }
    void setAllowsKey(bool allows);

    PanelWindows::WindowId nativeId();
    // Asks the window manager again to keep the panel above and on every workspace.
    void keepAboveOnAllWorkspaces();

    PanelWindows& windows() const { return windows_; }

private:
    PanelWindows& windows_;
    bool allowsKey_ = false;
};
