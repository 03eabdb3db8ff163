#pragma once

// Session events from logind: a thread of its own listens on the system bus
// for org.freedesktop.login1.Manager.PrepareForSleep and posts each change to
// the main queue. Without a system bus it logs one line and sends nothing.

#include "Platform/Linux/SystemBusSignals.h"
#include "Platform/MainQueue.h"
#include "Platform/SessionEvents.h"
#include "Platform/Subject.h"

#include <atomic>
#include <memory>

class LogindSessionEvents final : public SessionEvents {
public:
    explicit LogindSessionEvents(MainQueue& mainQueue);
    ~LogindSessionEvents() override;
    LogindSessionEvents(const LogindSessionEvents&) = delete;
    LogindSessionEvents& operator=(const LogindSessionEvents&) = delete;

    Publisher<bool> sleepChanges() const override { return sleep_.publisher(); }
    Publisher<bool> lockChanges() const override { return lock_.publisher(); }
    // Whether the bus connection and the signal match were set up. Waits for
    // the thread to get that far.
    bool isListening() const { return signals_->isListening(); }

private:
    MainQueue& mainQueue_;
    Subject<bool> sleep_;
    Subject<bool> lock_;
    // Shared with posted work, so a post that runs after destruction does nothing.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<SystemBusSignals> signals_;
};
