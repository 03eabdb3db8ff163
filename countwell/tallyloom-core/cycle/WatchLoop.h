#pragma once

// watch's loop: one cycle at once, then one after every wait and one for
// every "refresh" line on the input; returns when the input ends.

#include <cstdint>
#include <functional>

namespace tallyloom::WatchLoop {

// Seconds between cycles: the interval, but never less than 10.
uint64_t wait_seconds(uint64_t interval_s);

// Runs `run_cycle` (which writes its own line) until `input_fd` ends. The
// reader thread is detached. Returns false only when that thread cannot be
// started (before any cycle).
bool run_watch_loop(const std::function<void()>& run_cycle, uint64_t interval_s, int input_fd);

}  // namespace tallyloom::WatchLoop
