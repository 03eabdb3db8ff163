#pragma once

// The words a volume tap's audio callback shares with the main thread,
// without locks: the main thread writes `target` and reads or zeroes `peak`;
// the callback reads `target` and writes `current`, raises `peak` and counts
// `blocks`. A peak raised while the main thread zeroes it may be lost.

#include <atomic>
#include <cstdint>

struct TapGain {
    std::atomic<float> target{1.0f};
    std::atomic<float> current{1.0f};
    std::atomic<float> peak{0.0f};
    std::atomic<int64_t> blocks{0};

    // A new tap starts at its final gain, without a ramp.
    explicit TapGain(float level = 1.0f) : target(level), current(level) {}

    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free,
                  "the audio callback must not take a lock");
};
