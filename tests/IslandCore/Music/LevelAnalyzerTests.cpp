// The live equalizer's analysis: the band powers of a block against a plain
// DFT computed here in double precision, which band a tone lands in, the
// mono mix, and that feeding allocates nothing.

#include "IslandCore/Music/LevelAnalyzer.h"

#include "IslandCore/Music/AudioLevelSupport.h"
#include "../AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

constexpr size_t N = LevelAnalyzer::kSize;

// Interleaved stereo: a sine of `hz` (amplitude `a`) on the left, `right` × it on the right.
std::vector<float> stereoSine(double hz, double rate, size_t frames, double a = 0.5, double right = 1.0) {
    std::vector<float> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double v = a * std::sin(2 * std::numbers::pi * hz * double(i) / rate);
        out[2 * i] = float(v);
        out[2 * i + 1] = float(v * right);
    }
    return out;
}

// The band powers of one block of mono samples: periodic Hann × √(8/3),
// a plain DFT, power 4 |X|² / N², averaged over each band's bins.
std::vector<double> referenceBands(const std::vector<double>& mono, double rate) {
    std::vector<double> power(N / 2);
    for (size_t k = 1; k < N / 2; ++k) {
        std::complex<double> sum = 0;
        for (size_t n = 0; n < N; ++n) {
            const double w = std::sqrt(8.0 / 3.0) * 0.5 * (1 - std::cos(2 * std::numbers::pi * double(n) / N));
            sum += mono[n] * w * std::polar(1.0, -2 * std::numbers::pi * double(k) * double(n) / N);
        }
        power[k] = 4 * std::norm(sum) / (double(N) * N);
    }
    std::vector<double> bands;
    const double width = rate / N;
    const auto& edges = AudioLevelSupport::bandEdges;
    for (size_t b = 0; b + 1 < edges.size(); ++b) {
        const size_t first = std::max<size_t>(1, size_t(std::floor(edges[b] / width)));
        const size_t end = std::min<size_t>(N / 2 - 1, size_t(std::ceil(edges[b + 1] / width)));
        double sum = 0;
        for (size_t k = first; k < end; ++k) sum += power[k];
        bands.push_back(end > first ? sum / double(end - first) : 0);
    }
    return bands;
}

TEST(LevelAnalyzerTest, TheWindowIsAPeriodicHannWithUnitMeanSquare) {
    LevelAnalyzer analyzer;
    EXPECT_FLOAT_EQ(analyzer.window(0), 0);
    EXPECT_FLOAT_EQ(analyzer.window(N / 2), float(std::sqrt(8.0 / 3.0)));
    EXPECT_FLOAT_EQ(analyzer.window(1), analyzer.window(N - 1)) << "periodic: symmetric about N/2";
    double square = 0;
    for (size_t i = 0; i < N; ++i) square += double(analyzer.window(i)) * analyzer.window(i);
    EXPECT_NEAR(square / N, 1.0, 1e-6);
}

TEST(LevelAnalyzerTest, BandsMatchAPlainDFT) {
    struct Case {
        const char* name;
        double rate;
        std::vector<std::pair<double, double>> tones;  // Hz, amplitude
        size_t loudest;
    };
    const Case cases[] = {
        {"1 kHz at 48 kHz", 48000, {{1000, 0.5}}, 2},
        {"100 Hz at 44.1 kHz", 44100, {{100, 0.3}}, 0},
        {"500 Hz and 5 kHz", 48000, {{500, 0.4}, {5000, 0.1}}, 1},
        {"6 kHz at 48 kHz", 48000, {{6000, 0.2}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelAnalyzer analyzer;
        LevelBox box;
        box.sampleRate = c.rate;
        std::vector<float> stereo(N * 2, 0);
        std::vector<double> mono(N, 0);
        for (size_t i = 0; i < N; ++i) {
            double v = 0;
            for (const auto& [hz, a] : c.tones) v += a * std::sin(2 * std::numbers::pi * hz * double(i) / c.rate);
            // Left carries the tones, right half of them: the mono mix is 0.75 of them.
            stereo[2 * i] = float(v);
            stereo[2 * i + 1] = float(v * 0.5);
            mono[i] = double(float(v)) * 0.5 + double(float(v * 0.5)) * 0.5;
        }
        // Fed in uneven pieces, as the sound server delivers.
        analyzer.feed(stereo.data(), 300, 2, box);
        analyzer.feed(stereo.data() + 600, N - 300, 2, box);
        const auto bands = box.bandPowers();
        const auto expected = referenceBands(mono, c.rate);
        for (size_t b = 0; b < 4; ++b) EXPECT_NEAR(bands[b], expected[b], 1e-4 * expected[b] + 1e-12) << "band " << b;
        EXPECT_EQ(size_t(std::max_element(bands.begin(), bands.end()) - bands.begin()), c.loudest);
    }
}

TEST(LevelAnalyzerTest, PeakOfTheMonoMixAndNothingBeforeAFullBlock) {
    LevelAnalyzer analyzer;
    LevelBox box;
    // Left and right in opposite phase cancel in the mono mix.
    const auto cancelled = stereoSine(1000, 48000, N - 10, 0.5, -1.0);
    analyzer.feed(cancelled.data(), N - 10, 2, box);
    EXPECT_EQ(box.takePeak(), 0);
    EXPECT_EQ(box.bandPowers(), (std::array<float, 4>{0, 0, 0, 0})) << "no block yet";
    const auto tone = stereoSine(1000, 48000, 11, 0.5, 1.0);
    analyzer.feed(tone.data(), 10, 2, box);
    EXPECT_GT(box.takePeak(), 0.1f);
    EXPECT_EQ(box.takePeak(), 0) << "taken";
    EXPECT_GT(box.bandPowers()[2], 0) << "the block completed";
    // One channel, or none given, is mono as it stands.
    const std::vector<float> single{0.25f, -0.75f};
    analyzer.feed(single.data(), 2, 0, box);
    EXPECT_FLOAT_EQ(box.takePeak(), 0.75f);
}

TEST(LevelAnalyzerTest, FeedingAllocatesNothing) {
    LevelAnalyzer analyzer;
    LevelBox box;
    const auto tone = stereoSine(1000, 48000, 4 * N + 17);
    AllocationCounter counter;
    analyzer.feed(tone.data(), 4 * N + 17, 2, box);
    EXPECT_EQ(counter.count(), 0);
    EXPECT_GT(box.bandPowers()[2], 0);
}

}  // namespace
