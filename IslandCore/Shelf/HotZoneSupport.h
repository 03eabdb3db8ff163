#pragma once

// Geometry of the shelf's hot corner and of the floating panel's placement.
// Coordinates are global screen points with the origin at the bottom-left of
// the primary screen and y growing upward.

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Shelf/ScreenCorner.h"

#include <optional>

namespace HotZoneSupport {

// The square of side `size` (at least 1) in `corner` of the whole screen
// frame; none for `off`.
std::optional<Rect> zone(ScreenCorner corner, Rect screenFrame, double size);

// The origin of a panel of `size` tucked into `corner` of the visible frame,
// `margin` in from both edges; `off` places it like `bottomLeft`.
Point panelOrigin(ScreenCorner corner, Rect visibleFrame, Size size, double margin);

// A frame of `size` centred on `center`, pushed back inside `bounds`; the
// minimum edges are applied first, so a frame larger than the bounds ends
// flush with their right (top) edge.
Rect clampedFrame(Point center, Size size, Rect bounds);

}  // namespace HotZoneSupport
