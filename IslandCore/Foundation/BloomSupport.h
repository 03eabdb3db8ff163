#pragma once

// The bloom progress bar's arithmetic: a thin track with a vine winding
// around its filled part, and blossoms along the vine that open as the fill
// reaches them. Nothing is stored: the arrangement follows from a 64-bit seed
// (callers hash a stable key, such as a track's, with `seed`), the bar's width
// and the fraction, so the same item always gets the same arrangement.
//
// Pure functions, safe from any thread.

#include "IslandCore/Foundation/Blossom.h"
#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Foundation/HSB.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace BloomSupport {

// The vine of the bar: it crosses the track's centre line every 13 points.
inline constexpr double vineAmplitude = 4;
inline constexpr double vineWavelength = 26;
// Distance between the samples of a drawn vine, in points.
inline constexpr double vineStep = 1.5;
// Share of the bar over which a blossom opens once the fill reaches it.
inline constexpr double openingSpan = 0.035;
// One blossom per this many points of width, at least `minimumBlossoms`.
inline constexpr double pointsPerBlossom = 22;
inline constexpr int minimumBlossoms = 3;
// Bars wider than this many blossoms' worth get no more blossoms.
inline constexpr int maximumBlossoms = 1000;

// 64-bit FNV-1a over the UTF-8 bytes of `text`; the empty text gives the
// offset basis 0xcbf29ce484222325.
uint64_t seed(std::string_view text);

// The number of blossoms of a bar `width` points wide: width / 22 truncated,
// at least 3 and at most `maximumBlossoms`. A non-finite width counts as 0.
int blossomCount(double width);

// The arrangement for a bar of `width` points, ordered from left to right.
// Blossom i takes the draws 6i+1 ... 6i+6 of SplitMix64 started at `seed`.
// Within `upAtEnds` points of either end every blossom grows upward;
// elsewhere they alternate, upward for even i.
std::vector<Blossom> blossoms(double width, uint64_t seed, double upAtEnds);

// How far `blossom` is open (0 ... 1) at `progress`: 0 up to its position,
// then ease-out cubic over `span`, exactly 1 from position + span on.
// A non-finite progress gives 0.
double bloom(const Blossom& blossom, double progress, double span = openingSpan);

struct VinePoint {
    double offset = 0;  // vertical offset from the track's centre line
    bool inFront = false;  // the vine passes in front of the track here
};

// The vine at `x`: θ = x·2π/wavelength + phase; offset = amplitude·sin θ;
// in front where cos θ >= 0.
VinePoint vine(double x, double amplitude = vineAmplitude, double wavelength = vineWavelength, double phase = 0);

// The runs of the bar's vine on one side of the track, from x = 0 to `to`
// (sampled every 1.5 points; none when `to` < 0 or is not finite), as open
// polylines through (x, cy + offset). A sample of the other side ends a run.
std::vector<std::vector<Point>> vineRuns(double to, double cy, bool front);

// The colours of the decoration. The vine, leaf and heart colours are fixed;
// the blossoms take their base colour from the bar's tint.
struct Palette {
    HSB base{0.93, 0.45, 1.0, 1};
    HSB vine{0.31, 0.55, 0.62, 1};
    HSB leaf{0.29, 0.60, 0.72, 1};
    HSB heart{0.14, 0.75, 1.0, 1};
};

// The palette of a tint: a tint with saturation below 0.15 (white, grey,
// black) gives pink blossoms (hue 0.93, saturation 0.45, brightness 1);
// any other keeps its hue with saturation at least 0.4 and brightness at
// least 0.85.
Palette palette(const HSB& tint);

// The colour of one blossom (before its opacity): the base hue shifted by the
// blossom's hueShift, saturation × 0.8, opaque.
HSB blossomColor(const Palette& palette, const Blossom& blossom);

// Where a blossom's stem ends, for a bar `width` points wide with its track's
// centre line at `cy`, the blossom `opening` (0 ... 1) open and the bar's
// overall `scale`. Drawing coordinates: y grows downward, so a blossom with
// side +1 has its tip above the vine.
struct Stem {
    Point base;  // on the vine
    Point tip;  // where the leaf, bud or flower sits
    Point control;  // of the quadratic curve from base to tip
    double sway = 0;  // angle of the stem from the vertical, radians
};
Stem stem(const Blossom& blossom, double width, double cy, double opening, double scale);

}  // namespace BloomSupport
