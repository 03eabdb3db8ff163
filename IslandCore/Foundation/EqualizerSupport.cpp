#include "IslandCore/Foundation/EqualizerSupport.h"

#include <algorithm>
#include <cmath>

namespace EqualizerSupport {

BarGeometry geometry(double width, int barCount) {
    BarGeometry g;
    const int n = std::max(barCount, 1);
    g.gap = std::max(0.12 * width, 1.5);
    g.barWidth = std::max((width - (n - 1) * g.gap) / n, 1.0);
    return g;
}

double levelScale(double level) { return level * (1 - restingScale) + restingScale; }

std::vector<double> levelScales(const std::vector<float>& levels, int barCount) {
    std::vector<double> scales(static_cast<size_t>(std::max(barCount, 0)), restingScale);
    for (size_t i = 0; i < scales.size() && i < levels.size(); ++i) scales[i] = levelScale(levels[i]);
    return scales;
}

bool sameDrawing(const std::vector<double>& a, const std::vector<double>& b, double pixels) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::abs(a[i] - b[i]) * pixels < drawingGrid)) return false;
    return true;
}

double pulseScale(int index, double seconds) {
    const double duration = durations[static_cast<size_t>(std::abs(index)) % durations.size()];
    const double t = std::max(seconds, 0.0) + index * phaseOffset;
    // One way up, one way down: a cycle of two durations.
    double phase = std::fmod(t, 2 * duration) / duration;  // 0 ... 2
    if (phase > 1) phase = 2 - phase;
    // Ease in and out (the smooth-step of the standard timing curve's shape).
    const double eased = phase * phase * (3 - 2 * phase);
    return restingScale + (1 - restingScale) * eased;
}

}  // namespace EqualizerSupport
