#pragma once

// Screen functions of the island (and of the floating shelf panel): which
// screen to use, and the notch measurements of a screen. Stateless.
//
// Linux screens have no camera notch: `automatic` takes the first screen,
// and the island is a pill (or a notch-like bar) below the top edge. There
// is no menu bar; the bar's height is the larger of kStatusBarThickness and
// the strip a top panel keeps from the screen's visible area.

#include "IslandCore/Island/DisplayMode.h"
#include "IslandCore/Island/NotchMetrics.h"
#include "Platform/Screens.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace DisplayService {

inline constexpr double kStatusBarThickness = 24;

// The screen for the island from the list in its system order: `automatic`
// the first one; `followCursor` the first whose frame contains the pointer
// (top-left coordinates), else the first; `specific` the one with the
// display id, else as automatic. None for an empty list.
std::optional<ScreenInfo> targetScreen(const std::vector<ScreenInfo>& screens, DisplayMode mode,
                                       std::optional<std::uint32_t> specificID, Point pointer);

// The y of the primary (first) screen's bottom edge in top-left coordinates;
// 0 without screens.
double primaryBottom(const std::vector<ScreenInfo>& screens);

// The screen's frame in the island's coordinates (origin at the bottom left).
Rect islandFrame(const ScreenInfo& screen, double primaryBottom);

NotchMetrics metrics(const ScreenInfo& screen, double primaryBottom, bool pillStyle);

}  // namespace DisplayService
