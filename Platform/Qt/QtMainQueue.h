#pragma once

// The application's main queue on the Qt event loop. Create it on the main
// thread after the QCoreApplication exists; post from any thread.
// Delays and timers use Qt timers; a tolerance of at least 5 % of the
// interval lets Qt coarsen the timer, anything less asks for a precise one.

#include "Platform/MainQueue.h"

#include <memory>

class QtMainQueue final : public MainQueue {
public:
    QtMainQueue();
    ~QtMainQueue() override;

    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

    void post(std::function<void()> work) override;
    WorkItem postAfter(double seconds, std::function<void()> work) override;
    [[nodiscard]] Cancellable scheduleRepeating(double interval, double tolerance, std::function<void()> tick) override;
    Date now() const override;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};
