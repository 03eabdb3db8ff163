#pragma once

// What the live equalizer's audio thread hands the main thread: the latest
// power of each of the four bands and the largest absolute mono sample since
// the main thread last took it. Plain atomic words: written and read without
// locks, allocation or waiting. A reader may see bands of two consecutive
// blocks, and a peak raised just as it is taken may be lost; both are harmless.

#include <array>
#include <atomic>

struct LevelBox {
    static constexpr size_t kBands = 4;

    std::array<std::atomic<float>, kBands> bands{};
    std::atomic<float> peak{0};
    std::atomic<double> sampleRate{48000.0};

    // Audio thread.
    void raisePeak(float value) {
        float current = peak.load(std::memory_order_relaxed);
        while (value > current && !peak.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
        }
    }
    // Main thread: the peak since the last call.
    float takePeak() { return peak.exchange(0, std::memory_order_relaxed); }
    std::array<float, kBands> bandPowers() const {
        std::array<float, kBands> out{};
        for (size_t i = 0; i < kBands; ++i) out[i] = bands[i].load(std::memory_order_relaxed);
        return out;
    }
};
