// The live equalizer's work on the sound server's thread: one block of 1024
// stereo frames mixed to mono, windowed, transformed and reduced to four band
// powers (FeedOneBlock); and the same in the pieces of about 10 ms the
// server delivers (FeedInPieces).
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVID_TESTS=OFF -DKORVID_BENCH=ON
//   cmake --build build/bench --target levelAnalyzerBench && taskset -c 0 build/bench/bin/levelAnalyzerBench

#include "IslandCore/Music/LevelAnalyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::vector<float> stereoTone(size_t frames) {
    std::vector<float> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const float v = 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 1000.0f * float(i) / 48000.0f);
        out[2 * i] = v;
        out[2 * i + 1] = 0.8f * v;
    }
    return out;
}

void FeedOneBlock(benchmark::State& state) {
    LevelAnalyzer analyzer;
    LevelBox box;
    const auto samples = stereoTone(LevelAnalyzer::kSize);
    for (auto _ : state) {
        analyzer.feed(samples.data(), LevelAnalyzer::kSize, 2, box);
        benchmark::DoNotOptimize(box.bands[2].load());
    }
}
BENCHMARK(FeedOneBlock)->Unit(benchmark::kMicrosecond);

void FeedInPieces(benchmark::State& state) {
    LevelAnalyzer analyzer;
    LevelBox box;
    const auto samples = stereoTone(480);
    for (auto _ : state) {
        analyzer.feed(samples.data(), 480, 2, box);
        benchmark::DoNotOptimize(box.peak.load());
    }
}
BENCHMARK(FeedInPieces)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
