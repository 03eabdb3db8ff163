#pragma once

// A main queue on a virtual clock, for tests. Nothing runs by itself: the test
// moves time with advance(), which runs every due item in deadline order
// (items with the same deadline in the order they were posted), with now()
// reading each item's deadline while it runs. Work may be posted from other
// threads; runUntil() waits in real time for such work.

#include "Platform/MainQueue.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

class VirtualMainQueue final : public MainQueue {
public:
    // 2026-01-01 00:00:00 UTC unless told otherwise.
    explicit VirtualMainQueue(Date start = Date::fromSecondsSince1970(1767225600.0));
    ~VirtualMainQueue() override;

    void post(std::function<void()> work) override;
    WorkItem postAfter(double seconds, std::function<void()> work) override;
    [[nodiscard]] Cancellable scheduleRepeating(double interval, double tolerance, std::function<void()> tick) override;
    Date now() const override;

    // Moves the clock forward by `seconds`, running everything due on the way,
    // including work that the running items post within the window.
    void advance(double seconds);
    // Runs everything due now without moving the clock.
    void runDue() { advance(0); }
    // Items posted and neither run nor cancelled (a live repeating timer counts once).
    int64_t pendingCount() const;
    // Runs due work until `condition` holds, waiting up to `realTimeoutSeconds`
    // of real time for work posted by other threads (the condition is looked
    // at again every few milliseconds). Returns whether it came to hold.
    bool runUntil(const std::function<bool()>& condition, double realTimeoutSeconds);

private:
    struct Item {
        std::function<void()> work;
        std::shared_ptr<std::atomic<bool>> cancelled;
        int64_t intervalNanos = 0;  // > 0 for a repeating timer
    };
    using Key = std::pair<int64_t, int64_t>;  // deadline (ns since start), sequence

    void schedule(int64_t deadline, Item item);
    static int64_t toNanos(double seconds);

    const Date start_;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    int64_t nowNanos_ = 0;
    int64_t nextSequence_ = 0;
    std::map<Key, Item> items_;
};
