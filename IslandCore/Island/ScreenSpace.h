#pragma once

#include "IslandCore/Foundation/Geometry.h"

// The one conversion between the window system's global coordinates (origin
// at the top left of the primary screen, y down) and the island's screen
// coordinates (origin at the bottom left of the primary screen, y up).
// `primaryBottom` is the y of the primary screen's bottom edge in window-system
// coordinates. Each function is its own inverse.
namespace ScreenSpace {

Point flipped(Point point, double primaryBottom);
Rect flipped(const Rect& rect, double primaryBottom);

}  // namespace ScreenSpace
