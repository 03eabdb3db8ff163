// What one sample of the system statistics costs on this machine's real
// /proc and /sys: the processor ticks, memory, the root volume, network
// counters, the temperature sensors and the graphics cards, read and
// published by the sampler as its 2-second timer does it.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVID_TESTS=OFF -DKORVID_BENCH=ON
//   cmake --build build/bench --target systemSampleBench && taskset -c 0 build/bench/bin/systemSampleBench

#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/ProcSystemCounters.h"
#include "Services/System/SystemStatsService.h"

#include <benchmark/benchmark.h>

namespace {

void OneSample(benchmark::State& state) {
    VirtualMainQueue queue;
    ProcSystemCounters counters;
    SystemStatsService stats(queue, counters);
    for (auto _ : state) {
        stats.sample();
        benchmark::DoNotOptimize(stats.memoryUsed.value());
    }
}
BENCHMARK(OneSample)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
