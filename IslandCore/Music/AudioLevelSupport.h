#pragma once

// The arithmetic of the live equalizer: FFT power bins averaged into
// frequency bands, a power as a 0...1 level on a decibel scale, and
// asymmetric smoothing. No allocation beyond the result list (none at all
// for the form that fills a given span).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace AudioLevelSupport {

// Four bands: 40-200, 200-800, 800-3000 and 3000-12000 Hz.
inline constexpr std::array<double, 5> bandEdges{40, 200, 800, 3000, 12000};

// The equalizer's bars take new levels 30 times a second; a capture hands
// over its audio once per tick, so its thread wakes no more often than that.
inline constexpr double tickInterval = 1.0 / 30;

// The mean power of each band between adjacent `edges` (Hz, ascending), from
// `power` (one value per FFT bin, bin 0 first). Bin 0 is never used; a band
// without bins is 0. max(edges - 1, 0) values.
std::vector<float> bands(std::span<const float> power, double sampleRate, int64_t fftSize,
                         std::span<const double> edges);
// The same into `out` (its first max(edges - 1, 0) values), allocating nothing.
void bands(std::span<const float> power, double sampleRate, int64_t fftSize, std::span<const double> edges,
           std::span<float> out);

// 10 log10(power) in dB (at least -120), placed on [floor, ceiling] and clamped to [0, 1].
float level(float power, float floor, float ceiling);

// One step from `current` toward `target`: by `attack` when rising, `release` otherwise.
float smooth(float current, float target, float attack, float release);

}  // namespace AudioLevelSupport

// Whether audio is audible: opens on the first peak above audiblePeak and
// closes after releaseTicks quiet updates in a row.
class LiveLevelGate {
public:
    static constexpr float audiblePeak = 0.001f;  // about -60 dBFS

    explicit LiveLevelGate(int64_t releaseTicks) : releaseTicks_(releaseTicks) {}

    // Feeds the peak since the last update; returns the new state.
    bool update(float peak);

    bool live() const { return live_; }
    int64_t releaseTicks() const { return releaseTicks_; }

private:
    int64_t releaseTicks_;
    bool live_ = false;
    int64_t quietTicks_ = 0;
};
