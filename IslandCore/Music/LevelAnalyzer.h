#pragma once

// The live equalizer's audio analysis, run on the audio thread: interleaved
// float samples are mixed to mono and collected into blocks of 1024; each
// full block is windowed (periodic Hann scaled by √(8/3), so the window's
// mean square is 1), transformed with KissFFT's real FFT, and turned into
// power = 4 |X_k|² / N² per bin (the power of a scaled transform that gives
// twice the plain DFT) and then into the four band powers of
// AudioLevelSupport::bandEdges, written to the box with the peak.
//
// All storage, the transform's state included, is made by the constructor;
// feed() allocates nothing, takes no lock and calls nothing that could.

#include "IslandCore/Music/LevelBox.h"

#include <cstddef>
#include <vector>

struct kiss_fftr_state;

class LevelAnalyzer {
public:
    static constexpr size_t kSize = 1024;

    LevelAnalyzer();
    ~LevelAnalyzer();
    LevelAnalyzer(const LevelAnalyzer&) = delete;
    LevelAnalyzer& operator=(const LevelAnalyzer&) = delete;

    // `frames` frames of `channels` interleaved samples (channels 0 counts as 1).
    void feed(const float* samples, size_t frames, size_t channels, LevelBox& box);

    // The window's value at `i` (for tests).
    float window(size_t i) const { return window_[i]; }
    // The power spectrum of the last block (kSize / 2 values).
    const std::vector<float>& power() const { return power_; }

private:
    void analyze(LevelBox& box);

    kiss_fftr_state* fft_ = nullptr;
    std::vector<float> window_;
    std::vector<float> samples_;
    std::vector<float> spectrum_;  // kSize / 2 + 1 complex values, interleaved
    std::vector<float> power_;
    std::vector<float> bands_;
    size_t filled_ = 0;
};
