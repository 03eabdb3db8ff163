#pragma once

// The black covers of clean mode, one per screen, drawn by the view layer
// (Features/Quick/CleanModeOverlay). Main thread only.

class CleanModeOverlays {
public:
    virtual ~CleanModeOverlays() = default;
    // Covers every screen there is now.
    virtual void show() = 0;
    virtual void hide() = 0;
};
