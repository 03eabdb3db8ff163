#pragma once

// The two windows of the floating shelf as the panel controller drives them:
// the panel and the small peek handle. Frames are in global points, origin
// at the top left, y down. The view layer implements it with Qt windows;
// tests record the calls.

#include "IslandCore/Foundation/Geometry.h"

#include <functional>

class ShelfPanelWindow {
public:
    virtual ~ShelfPanelWindow() = default;

    // Makes the panel (hidden). Called once, before anything else.
    virtual void build() = 0;
    // Places the panel; when it is not shown yet, shows it fading in.
    virtual void showPanel(const Rect& frame, bool fadeIn) = 0;
    // Fades the panel out and calls `faded` once the fade is over.
    virtual void fadePanelOut(std::function<void()> faded) = 0;
    // Takes the panel off the screen at once.
    virtual void orderPanelOut() = 0;
    // The peek handle at this frame, or none.
    virtual void showPeek(const Rect& frame) = 0;
    virtual void hidePeek() = 0;
};
