#pragma once

// The equalizer bars' arithmetic: where the bars stand in their view, how
// tall a live level makes a bar, and the idle pulse over time. Bars grow
// upward from the bottom edge; heights are scales of the full height.

#include <array>
#include <vector>

namespace EqualizerSupport {

// The resting height: 22 % of the full height.
inline constexpr double restingScale = 0.22;
// Pulse durations in seconds, bar i taking entry i mod 6; bar i also starts
// i × 0.17 s into its pulse, so neighbouring bars stay out of step.
inline constexpr std::array<double, 6> durations{0.42, 0.31, 0.53, 0.37, 0.47, 0.29};
inline constexpr double phaseOffset = 0.17;

struct BarGeometry {
    double gap = 0;  // between two bars
    double barWidth = 0;  // of every bar
    // Left edge of bar i.
    double x(int i) const { return i * (barWidth + gap); }
};

// gap = max(0.12 × width, 1.5); bar width = max((width − (n − 1) × gap) / n, 1),
// so narrow views may have bars reaching past their right edge.
BarGeometry geometry(double width, int barCount);

// The scale of a bar at live `level` (0 → resting, 1 → full; not clamped).
double levelScale(double level);
// The scale of every bar for a set of levels: bars beyond the levels rest.
std::vector<double> levelScales(const std::vector<float>& levels, int barCount);

// The painter places an outline's points on a grid of 1/64 of a device pixel:
// bar heights closer than that draw the same picture.
inline constexpr double drawingGrid = 1.0 / 64;
// Whether bars at scales `a` and at scales `b` look the same when the full
// height is `pixels` device pixels (lists of different lengths never do).
bool sameDrawing(const std::vector<double>& a, const std::vector<double>& b, double pixels);

// The idle pulse of bar `index`, `seconds` after it started: from resting
// to full and back, ease-in-ease-out each way, one way per duration.
double pulseScale(int index, double seconds);

}  // namespace EqualizerSupport
