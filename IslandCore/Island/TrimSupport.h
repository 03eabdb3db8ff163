#pragma once

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/IslandTrimStyle.h"
#include "IslandCore/Foundation/SplitMix.h"
#include "IslandCore/Island/TrimLayout.h"

#include <cstdint>
#include <utility>
#include <vector>

// Generates the rim trim of the open island. Pure: the same arguments
// (including the seed) always give the same layout.
namespace TrimSupport {

// The sampled rim: parallel arrays of equal length. Normals are unit vectors
// pointing away from the island; lengths are cumulative, starting at 0, and
// a jump over the left-out middle of the lower edge adds nothing.
struct EdgePath {
    std::vector<Point> points;
    std::vector<Vector> normals;
    std::vector<double> lengths;

    friend bool operator==(const EdgePath&, const EdgePath&) = default;
};

// Samples up the sides from the lower edge by `rise`, around the two lower
// corners (radius r), and along the lower edge up to `run` from each end.
// Empty when an extent is not finite or far larger than any screen.
EdgePath edgePath(const Rect& rect, double radius, double rise, double run);

// The sample at the first cumulative length that reaches fraction × total
// (fraction clamped to 0...1), without interpolation.
std::pair<Point, Vector> point(const EdgePath& path, double fraction);

// Sparkles above the top edge of a pill, drawn from the given generator.
std::vector<TrimSparkle> topSparkles(const Rect& rect, bool full, SplitMix& rng);

// Splits a polyline wherever two consecutive points are more than 12 apart;
// pieces with fewer than two points are dropped. The rectangle is not used.
std::vector<std::vector<Point>> splitAtGap(const std::vector<Point>& polyline, const Rect& rect);

// Empty for the style none, a rectangle too small for trim, and one that is
// not finite or far larger than any screen.
TrimLayout layout(IslandTrimStyle style, const Rect& rect, bool full, bool pill, double cornerRadius, double topRadius,
                  uint64_t seed);

// The layout with nothing drawn inside any of `areas` (the room of controls
// beside the island, in the layout's coordinates): every leaf, flower and
// sparkle that would come within 2 points of one is left out, and the vines
// stop before one and go on after it. The outline (neon) is kept as it is.
TrimLayout leavingClear(const TrimLayout& layout, const std::vector<Rect>& areas);

}  // namespace TrimSupport
