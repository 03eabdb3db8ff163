#pragma once

// A window list whose contents the test sets; counts how often it was read.

#include "Platform/WindowList.h"

#include <atomic>
#include <mutex>

class FakeWindowList final : public WindowList {
public:
    std::optional<std::vector<WindowSample>> windows() override {
        ++reads_;
        std::lock_guard lock(mutex_);
        return windows_;
    }

    // None makes the list unreadable.
    void setWindows(std::optional<std::vector<WindowSample>> windows) {
        std::lock_guard lock(mutex_);
        windows_ = std::move(windows);
    }
    int64_t reads() const { return reads_; }

private:
    std::mutex mutex_;
    std::optional<std::vector<WindowSample>> windows_ = std::vector<WindowSample>{};
    std::atomic<int64_t> reads_{0};
};
