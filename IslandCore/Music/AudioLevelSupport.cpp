#include "IslandCore/Music/AudioLevelSupport.h"

#include <algorithm>
#include <cmath>

namespace AudioLevelSupport {

namespace {

// A bin index from a real, within [low, high] (NaN gives `low`).
int64_t binIndex(double value, int64_t low, int64_t high) {
    if (!(value > static_cast<double>(low))) return low;
    if (value >= static_cast<double>(high)) return high;
    return static_cast<int64_t>(value);
}

}  // namespace

std::vector<float> bands(std::span<const float> power, double sampleRate, int64_t fftSize,
                         std::span<const double> edges) {
    std::vector<float> out(edges.size() < 2 ? 0 : edges.size() - 1);
    bands(power, sampleRate, fftSize, edges, out);
    return out;
}

void bands(std::span<const float> power, double sampleRate, int64_t fftSize, std::span<const double> edges,
           std::span<float> out) {
    if (edges.size() < 2) return;
    const double binWidth = sampleRate / static_cast<double>(fftSize);
    const int64_t lastBin = static_cast<int64_t>(power.size()) - 1;
    // Bins never go beyond the buffer, so the clamps below only keep the
    // conversions defined for odd inputs (zero width, huge edges).
    const int64_t cap = std::max<int64_t>(lastBin, 1);
    for (size_t i = 0; i + 1 < edges.size() && i < out.size(); ++i) {
        const int64_t first = std::max<int64_t>(binIndex(std::floor(edges[i] / binWidth), 0, cap), 1);
        const int64_t end = std::min(binIndex(std::ceil(edges[i + 1] / binWidth), 0, cap), lastBin);
        if (first >= end) {
            out[i] = 0;
            continue;
        }
        float sum = 0;
        for (int64_t b = first; b < end; ++b) sum += power[static_cast<size_t>(b)];
        out[i] = sum / static_cast<float>(end - first);
    }
}

float level(float power, float floor, float ceiling) {
    const float db = 10.0f * std::log10(power > 1e-12f ? power : 1e-12f);  // NaN counts as silence
    return std::clamp((db - floor) / (ceiling - floor), 0.0f, 1.0f);
}

float smooth(float current, float target, float attack, float release) {
    const float k = current < target ? attack : release;
    return current + (target - current) * k;
}

}  // namespace AudioLevelSupport

bool LiveLevelGate::update(float peak) {
    if (peak > audiblePeak) {
        quietTicks_ = 0;
        live_ = true;
        return true;
    }
    ++quietTicks_;
    if (quietTicks_ >= releaseTicks_) live_ = false;
    return live_;
}
