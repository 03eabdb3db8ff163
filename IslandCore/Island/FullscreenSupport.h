#pragma once

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/WindowSample.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace FullscreenSupport {

// True when a window of the frontmost process in layer 0 matches the display
// bounds: left edge, bottom edge, width and height each within tolerance
// (a difference equal to the tolerance still matches).
bool isFullscreen(const std::vector<WindowSample>& windows, std::optional<int32_t> frontmostPID,
                  const Rect& displayBounds, double tolerance);

}  // namespace FullscreenSupport
