#pragma once

// Session events from logind: a thread of its own listens on the system bus
// for org.freedesktop.login1.Manager.PrepareForSleep and, on this process's
// session, for Lock, Unlock and changes of LockedHint; another listens on the
// session bus for the screen saver's ActiveChanged (freedesktop and GNOME
// names). Each change is posted to the main queue. Without a bus, the events
// that come over it are not seen (one log line says so).

#include "Platform/AliveToken.h"
#include "Platform/Linux/SystemBusSignals.h"
#include "Platform/MainQueue.h"
#include "Platform/SessionEvents.h"
#include "Platform/Subject.h"

#include <memory>
#include <optional>
#include <string>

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
    // The same for the session bus (the screen saver).
    bool isListeningToSessionBus() const { return sessionSignals_->isListening(); }

private:
    void send(const Subject<bool>& subject, bool value);

    MainQueue& mainQueue_;
    std::string sessionPath_;  // kept alive for the matches
    Subject<bool> sleep_;
    Subject<bool> lock_;
    // Shared with posted work, so a post that runs after destruction does nothing.
    AliveToken alive_;
    std::unique_ptr<SystemBusSignals> signals_;
    std::unique_ptr<SystemBusSignals> sessionSignals_;
};
