#include "IslandCore/Music/LevelAnalyzer.h"

#include "IslandCore/Music/AudioLevelSupport.h"

#include <kiss_fftr.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

static_assert(sizeof(kiss_fft_cpx) == 2 * sizeof(float), "KissFFT in single precision");

LevelAnalyzer::LevelAnalyzer()
    : window_(kSize),
      samples_(kSize),
      spectrum_((kSize / 2 + 1) * 2),
      power_(kSize / 2),
      bands_(AudioLevelSupport::bandEdges.size() - 1) {
    fft_ = kiss_fftr_alloc(static_cast<int>(kSize), 0, nullptr, nullptr);
    if (!fft_) throw std::bad_alloc();
    const double scale = std::sqrt(8.0 / 3.0);
    for (size_t i = 0; i < kSize; ++i)
        window_[i] =
            static_cast<float>(scale * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * double(i) / double(kSize))));
}

LevelAnalyzer::~LevelAnalyzer() { kiss_fftr_free(fft_); }

void LevelAnalyzer::feed(const float* samples, size_t frames, size_t channels, LevelBox& box) {
    if (!samples) return;
    if (channels == 0) channels = 1;
    const float share = 1.0f / static_cast<float>(channels);
    float peak = 0;
    for (size_t frame = 0; frame < frames; ++frame) {
        const float* first = samples + frame * channels;
        float sum = 0;
        for (size_t c = 0; c < channels; ++c) sum += first[c];
        const float mono = sum * share;
        peak = std::max(peak, std::fabs(mono));
        samples_[filled_++] = mono;
        if (filled_ == kSize) {
            filled_ = 0;
            analyze(box);
        }
    }
    box.raisePeak(peak);
}

void LevelAnalyzer::analyze(LevelBox& box) {
    for (size_t i = 0; i < kSize; ++i) samples_[i] *= window_[i];
    auto* out = reinterpret_cast<kiss_fft_cpx*>(spectrum_.data());
    kiss_fftr(fft_, samples_.data(), out);
    const float scale = 4.0f / (float(kSize) * float(kSize));
    // Bin 0 carries DC and Nyquist together, as a packed real transform has them.
    power_[0] = (out[0].r * out[0].r + out[kSize / 2].r * out[kSize / 2].r) * scale;
    for (size_t k = 1; k < kSize / 2; ++k) power_[k] = (out[k].r * out[k].r + out[k].i * out[k].i) * scale;
    AudioLevelSupport::bands(power_, box.sampleRate.load(std::memory_order_relaxed), static_cast<int64_t>(kSize),
                             AudioLevelSupport::bandEdges, bands_);
    for (size_t i = 0; i < LevelBox::kBands && i < bands_.size(); ++i)
        box.bands[i].store(bands_[i], std::memory_order_relaxed);
}
