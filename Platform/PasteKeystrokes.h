#pragma once

// Posting the paste keystroke into the window that has the keyboard focus, as
// if the user typed it.
//
// Backends: X11PasteKeystrokes (XTest, Platform/Linux) in the application,
// FakePasteKeystrokes in tests. Main thread only.

#include "IslandCore/Clipboard/PasteChordSupport.h"

#include <optional>
#include <string>

struct FocusedWindow {
    bool ours = false;  // one of this process's windows
    std::string wmClassInstance;
    std::string wmClassClass;
};

class PasteKeystrokes {
public:
    virtual ~PasteKeystrokes() = default;

    // Whether keystrokes can be synthesised at all (X11: the XTEST extension).
    virtual bool isTrusted() = 0;
    // The window with the keyboard focus; none when there is none.
    virtual std::optional<FocusedWindow> focusedWindow() = 0;
    // Types `chord` into the focused window: modifiers the user holds are
    // released first and pressed again afterwards. False when nothing was posted.
    virtual bool post(PasteChord chord) = 0;
};
