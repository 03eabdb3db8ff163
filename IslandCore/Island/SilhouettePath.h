#pragma once

#include "IslandCore/Foundation/Geometry.h"

#include <cstdint>

// The island's outline: rounded bottom corners and, around a notch, top
// corners that flare outward (concave shoulders); on a pill the top corners
// are ordinary rounded corners (convex). Every outline has the same nine
// elements, so one outline can be animated into the next.
namespace SilhouettePath {

Path make(const Rect& rect, double topRadius, double bottomRadius, bool convexTop);

int64_t elementCount(const Path& path);

} // namespace SilhouettePath
