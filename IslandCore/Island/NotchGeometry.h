#pragma once

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/NotchMetrics.h"

#include <optional>

// Measures the notch a screen reports, or invents one for screens without a
// notch (a pill below the top edge, or a virtual notch of the menu bar's
// height), and aligns rectangles to device pixels.
namespace NotchGeometry {

inline constexpr double virtualNotchWidth = 180;
inline constexpr double minimumVirtualHeight = 24;
inline constexpr double pillWidth = 160;
inline constexpr double pillInset = 3;
inline constexpr double minimumPillHeight = 20;

// Rounds each edge to the device-pixel grid of max(scale, 1): x × k to the
// nearest whole number (halves away from zero), divided by k.
Rect pixelAligned(const Rect& rect, double scale);

NotchMetrics metrics(const Rect& screenFrame, double safeAreaTop, std::optional<double> auxiliaryLeftWidth,
                     std::optional<double> auxiliaryRightWidth, double menuBarHeight, double backingScale,
                     bool pillStyle);

}  // namespace NotchGeometry
