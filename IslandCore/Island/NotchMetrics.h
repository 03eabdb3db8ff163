#pragma once

#include "IslandCore/Foundation/Geometry.h"

// What the island needs to know of the screen it is shown on, in screen
// coordinates (origin at the bottom left, y up).
struct NotchMetrics {
    Rect screenFrame;
    // The hardware notch, the pill or the virtual notch, aligned to device pixels.
    Rect notchRect;
    bool hasHardwareNotch = false;
    // Device pixels per point, at least 1.
    double backingScale = 1;
    // The island is drawn as a floating pill.
    bool pill = false;
    // Distance from the top of the screen to the top of the island.
    double topInset = 0;

    double notchWidth() const { return notchRect.width(); }
    double notchHeight() const { return notchRect.height(); }

    friend bool operator==(const NotchMetrics&, const NotchMetrics&) = default;
};
