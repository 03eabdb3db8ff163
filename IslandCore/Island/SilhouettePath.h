#pragma once

#include "IslandCore/Foundation/Geometry.h"

#include <cstdint>
#include <optional>

// The island's outline: rounded bottom corners and, around a notch, top
// corners that flare outward (concave shoulders); on a pill the top corners
// are ordinary rounded corners (convex). Every outline has the same nine
// elements, so one outline can be animated into the next.
namespace SilhouettePath {

Path make(const Rect& rect, double topRadius, double bottomRadius, bool convexTop);

int64_t elementCount(const Path& path);

// Whether the two paths have the same elements in the same order, so that
// one can be turned into the other point by point.
bool sameStructure(const Path& a, const Path& b);

// The path `fraction` of the way from `from` to `to`, every point moved
// along a straight line (fractions outside 0...1 extrapolate, as a spring's
// overshoot does); no value when the structures differ.
std::optional<Path> interpolate(const Path& from, const Path& to, double fraction);

}  // namespace SilhouettePath
