#include "Platform/Fake/VirtualMainQueue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace {
// About 292 years; keeps deadline arithmetic far from overflow.
constexpr double kMaxSeconds = 9.0e9;
}  // namespace

VirtualMainQueue::VirtualMainQueue(Date start) : start_(start) {}

VirtualMainQueue::~VirtualMainQueue() { closePosters(); }

int64_t VirtualMainQueue::toNanos(double seconds) {
    if (!std::isfinite(seconds)) return seconds > 0 ? static_cast<int64_t>(kMaxSeconds * 1e9) : 0;
    if (seconds <= 0) return 0;
    if (seconds > kMaxSeconds) seconds = kMaxSeconds;
    return static_cast<int64_t>(std::llround(seconds * 1e9));
}

void VirtualMainQueue::schedule(int64_t deadline, Item item) {
    {
        std::lock_guard lock(mutex_);
        items_.emplace(Key{deadline, nextSequence_++}, std::move(item));
    }
    posted_.notify_all();
}

void VirtualMainQueue::post(std::function<void()> work) {
    int64_t deadline;
    {
        std::lock_guard lock(mutex_);
        deadline = nowNanos_;
    }
    schedule(deadline, Item{std::move(work), WorkItem::makeFlag(), 0});
}

WorkItem VirtualMainQueue::postAfter(double seconds, std::function<void()> work) {
    auto flag = WorkItem::makeFlag();
    int64_t deadline;
    {
        std::lock_guard lock(mutex_);
        deadline = nowNanos_ + toNanos(seconds);
    }
    schedule(deadline, Item{std::move(work), flag, 0});
    return WorkItem(flag);
}

Cancellable VirtualMainQueue::scheduleRepeating(double interval, double, std::function<void()> tick) {
    auto flag = WorkItem::makeFlag();
    const int64_t step = std::max<int64_t>(toNanos(interval), 1'000'000);  // at least 1 ms
    int64_t deadline;
    {
        std::lock_guard lock(mutex_);
        deadline = nowNanos_ + step;
    }
    auto shared = std::make_shared<std::function<void()>>(std::move(tick));
    schedule(deadline, Item{[shared] { (*shared)(); }, flag, step});
    return Cancellable([flag] { flag->store(true); });
}

Date VirtualMainQueue::now() const {
    std::lock_guard lock(mutex_);
    return start_.adding(static_cast<double>(nowNanos_) / 1e9);
}

void VirtualMainQueue::advance(double seconds) {
    int64_t end;
    {
        std::lock_guard lock(mutex_);
        end = nowNanos_ + toNanos(seconds);
    }
    for (;;) {
        std::optional<Item> item;
        int64_t deadline = 0;
        {
            std::lock_guard lock(mutex_);
            auto it = items_.begin();
            if (it == items_.end() || it->first.first > end) {
                nowNanos_ = std::max(nowNanos_, end);
                return;
            }
            deadline = it->first.first;
            item = std::move(it->second);
            items_.erase(it);
            nowNanos_ = std::max(nowNanos_, deadline);
        }
        if (item->cancelled->load()) continue;
        if (item->intervalNanos > 0) {
            // Re-arm before running, so a tick that cancels its own timer wins.
            auto work = item->work;
            schedule(deadline + item->intervalNanos, Item{item->work, item->cancelled, item->intervalNanos});
            work();
        } else {
            item->work();
        }
    }
}

int64_t VirtualMainQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    int64_t n = 0;
    for (const auto& [key, item] : items_)
        if (!item.cancelled->load()) ++n;
    return n;
}

bool VirtualMainQueue::runUntil(const std::function<bool()>& condition, double realTimeoutSeconds) {
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(realTimeoutSeconds));
    for (;;) {
        runDue();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= limit) return false;
        // Wake for new work, and every few milliseconds to look at the
        // condition again (it may depend on something outside the queue).
        std::unique_lock lock(mutex_);
        auto dueNow = [this] { return !items_.empty() && items_.begin()->first.first <= nowNanos_; };
        posted_.wait_until(lock, std::min(limit, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)),
                           dueNow);
    }
}
