#include "Services/Shell/SaveRetry.h"

#include "Platform/MainQueue.h"
#include "Platform/WriteFailures.h"

#include <utility>

bool SaveRetry::saved(bool written, MainQueue& queue, std::function<void()> again) {
    cancel();
    if (written) {
        failures_ = 0;
        return true;
    }
    ++failures_;
    again_ = std::move(again);
    // The work dies with this object (the destructor cancels it), both on the main queue.
    work_ = queue.postAfter(WriteFailures::retryPause(failures_), [this] {
        work_ = WorkItem();
        const std::function<void()> save = std::move(again_);
        again_ = nullptr;
        if (save) save();
    });
    return false;
}

bool SaveRetry::flush() {
    if (!owed()) return true;
    work_.cancel();
    work_ = WorkItem();
    const std::function<void()> again = std::move(again_);
    again_ = nullptr;
    if (again) again();
    return !owed();
}

void SaveRetry::cancel() {
    work_.cancel();
    work_ = WorkItem();
    again_ = nullptr;
}
