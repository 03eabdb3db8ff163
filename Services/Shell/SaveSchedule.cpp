#include "Services/Shell/SaveSchedule.h"

#include "Platform/MainQueue.h"

#include <algorithm>
#include <utility>

void SaveSchedule::changed(MainQueue& queue, double quietDelay, std::function<void()> save) {
    const Date now = queue.now();
    if (!firstChange_) firstChange_ = now;
    const double longest = kLongestWait - now.secondsSince(*firstChange_);
    work_.cancel();
    // The work dies with this object (the destructor cancels it), both on the main queue.
    work_ = queue.postAfter(std::max(0.0, std::min(quietDelay, longest)), [this, save = std::move(save)] {
        work_ = WorkItem();
        firstChange_.reset();
        save();
    });
}

void SaveSchedule::cancel() {
    work_.cancel();
    work_ = WorkItem();
    firstChange_.reset();
}
