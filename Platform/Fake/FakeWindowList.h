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

    // The list set by setAllWindows, else the on-screen windows of setWindows, unnamed.
    std::optional<std::vector<WindowInfo>> allWindows() override {
        {
            std::lock_guard lock(mutex_);
            if (all_) {
                ++reads_;
                return all_;
            }
        }
        return WindowList::allWindows();
    }

    // None makes the list unreadable.
    void setWindows(std::optional<std::vector<WindowSample>> windows) {
        std::lock_guard lock(mutex_);
        windows_ = std::move(windows);
        all_.reset();
    }
    // Sets the whole list, off-screen windows included; windows() then
    // answers the on-screen ones.
    void setAllWindows(std::optional<std::vector<WindowInfo>> windows) {
        std::lock_guard lock(mutex_);
        all_ = std::move(windows);
        windows_.reset();
        if (!all_) return;
        windows_.emplace();
        for (const WindowInfo& w : *all_)
            if (w.onScreen) windows_->push_back(w.sample);
    }
    int64_t reads() const { return reads_; }

private:
    std::mutex mutex_;
    std::optional<std::vector<WindowSample>> windows_ = std::vector<WindowSample>{};
    std::optional<std::vector<WindowInfo>> all_;
    std::atomic<int64_t> reads_{0};
};
