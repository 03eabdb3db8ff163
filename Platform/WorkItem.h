#pragma once

// A handle on delayed main-queue work. Cancelling it (from any thread) makes
// the work not run if it has not started yet. Dropping the handle does not
// cancel: delayed work is fire-and-forget unless someone keeps the handle.

#include <atomic>
#include <memory>
#include <utility>

class WorkItem {
public:
    WorkItem() = default;
    explicit WorkItem(std::shared_ptr<std::atomic<bool>> cancelled) : cancelled_(std::move(cancelled)) {}

    void cancel() const {
        if (cancelled_) cancelled_->store(true);
    }
    bool isCancelled() const { return cancelled_ && cancelled_->load(); }

    // For backends: the flag the queue checks before running the work.
    static std::shared_ptr<std::atomic<bool>> makeFlag() { return std::make_shared<std::atomic<bool>>(false); }

private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
};
