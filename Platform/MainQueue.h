#pragma once

// The application's main queue: everything that touches UI state or service
// state runs here, one item at a time. Work may be posted from any thread.
//
// Backends: QtMainQueue (the Qt event loop, Platform/Qt) in the application,
// VirtualMainQueue (a virtual clock, Platform/Fake) in tests. Services take
// the time from now() and never read the wall clock themselves.

#include "IslandCore/Foundation/Date.h"
#include "Platform/Cancellable.h"
#include "Platform/SharedInstance.h"
#include "Platform/WorkItem.h"

#include <functional>

class MainQueue : public SharedInstance<MainQueue> {
public:
    virtual ~MainQueue() = default;

    // Runs `work` on the main queue after everything already posted.
    virtual void post(std::function<void()> work) = 0;

    // Runs `work` on the main queue once `seconds` have passed (a non-finite
    // or negative delay counts as 0). The handle may be ignored.
    virtual WorkItem postAfter(double seconds, std::function<void()> work) = 0;

    // Calls `tick` every `interval` seconds until the handle is cancelled or
    // destroyed. `tolerance` is how late a tick may be allowed to come so the
    // system can group wake-ups; 0 asks for precise ticks.
    [[nodiscard]] virtual Cancellable scheduleRepeating(double interval, double tolerance,
                                                        std::function<void()> tick) = 0;

    // The current time as this queue sees it.
    virtual Date now() const = 0;

    // shared() is the process-wide main queue, installed by App/ (or by a
    // test); using it with none installed stops the process with a message.
};
