#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Stands in for the main queue: work posted from a backend's thread waits here
// until the test drains it on its own thread. Deadlines are generous bounds on
// a hang, not expectations of speed.
class TestQueue {
public:
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
        ready_.notify_all();
    }
    // Runs posted work until `done` holds or the time runs out.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lock(mutex_);
            // Short waits, so that a condition met off the queue is noticed too.
            const auto slice = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
            if (!ready_.wait_until(lock, slice, [this] { return !work_.empty(); })) {
                if (std::chrono::steady_clock::now() >= deadline) return done();
                continue;
            }
            auto work = std::move(work_.front());
            work_.pop_front();
            lock.unlock();
            work();
        }
        return true;
    }

    // Waits, without running anything, until at least `count` items are waiting.
    bool waitForPending(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return ready_.wait_for(lock, limit, [&] { return work_.size() >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> work_;
};
