#pragma once

// The entrance of the rim trim over time: vines and the neon line draw
// themselves along their length, then leaves, the three petal tones, the
// flower hearts and the sparkles fade in one after another. Times are
// seconds since the trim was shown; `delay` shifts the whole entrance.

#include "IslandCore/Foundation/Geometry.h"

#include <vector>

namespace TrimTimeline {

inline constexpr double growSeconds = 0.5;
inline constexpr double bloomLeadSeconds = 0.2;
inline constexpr double bloomStaggerSeconds = 0.04;
inline constexpr double bloomSeconds = 0.3;
// Leaves, petals 0, 1, 2, hearts, sparkles.
inline constexpr int bloomLayerCount = 6;

// Drawn fraction of the vine and neon lines (eased out), 0 before the start.
double grow(double elapsed, double delay);

// Opacity of bloom layer `index` (0 leaves … 5 sparkles), linear, 0 before its start.
double bloom(int index, double elapsed, double delay);

// When the last layer is fully shown.
double end(double delay);

// The part of a line drawing that is visible when `fraction` (0...1) of its
// total length is drawn: the polylines in order, the last one visible cut
// part way along its segment.
std::vector<std::vector<Point>> strokeEnd(const std::vector<std::vector<Point>>& polylines, double fraction);

}  // namespace TrimTimeline
