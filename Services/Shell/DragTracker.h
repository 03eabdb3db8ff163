#pragma once

// Answers one question for pointer handling: has a new drag with content
// begun since the left button last went down? It records the drag
// pasteboard's change count at every left-button press, anywhere on screen
// or in our own windows; a drag that starts after the press changes the
// count, while content left by an earlier drag does not. Main thread only.

#include "Platform/DragPasteboard.h"
#include "Services/Shell/EventMonitors.h"

#include <cstdint>

class DragTracker {
public:
    DragTracker(EventMonitorBackend& backend, DragPasteboard& pasteboard);

    // Installs a global and a local left-button-down monitor; a second call does nothing.
    void start();
    bool isStarted() const { return started_; }

    // The drag pasteboard's change count at the latest left-button press
    // (at creation: the count at that moment).
    std::int64_t baseline() const { return baseline_; }

    // A new drag is in progress: the left button is held and the drag
    // pasteboard changed since it went down.
    bool isNewDragInProgress(bool leftButtonHeld) const {
        return leftButtonHeld && pasteboard_.changeCount() != baseline_;
    }

private:
    DragPasteboard& pasteboard_;
    EventMonitors monitors_;
    std::int64_t baseline_;
    bool started_ = false;
};
