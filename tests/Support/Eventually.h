#pragma once

// Waits for something another thread or process does: true once `condition`
// holds, false when it still does not after `limit` (generous, so that a
// loaded machine never fails a test that would pass). `condition` is looked
// at again after each `pause`; a probe that starts a program takes a longer
// one, so that waiting does not load the machine.

#include <chrono>
#include <functional>
#include <thread>

inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::steady_clock::duration limit = std::chrono::seconds(60),
                       std::chrono::steady_clock::duration pause = std::chrono::milliseconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}
