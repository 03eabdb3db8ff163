#pragma once

// The owner of a set of mouse and key monitors: installs global monitors
// (events sent to other applications) and local ones (events sent to our
// own windows) and removes all of them in one call. Main thread only.

#include "Platform/EventMonitorBackend.h"

#include <vector>

class EventMonitors {
public:
    explicit EventMonitors(EventMonitorBackend& backend);
    // Removes what is still installed, so no handler outlives its owner.
    ~EventMonitors();

    EventMonitors(const EventMonitors&) = delete;
    EventMonitors& operator=(const EventMonitors&) = delete;

    // The handler sees each matching event; it cannot change or swallow it.
    // Nothing is recorded when the platform installs no monitor.
    void addGlobal(EventMonitorMask mask, EventMonitorBackend::GlobalHandler handler);
    // The handler answers the event to let it through, or no value to swallow it.
    void addLocal(EventMonitorMask mask, EventMonitorBackend::LocalHandler handler);
    // Removes every monitor installed here; the owner can fill it again afterwards.
    void removeAll();

    std::size_t count() const { return tokens_.size(); }

private:
    EventMonitorBackend& backend_;
    std::vector<EventMonitorBackend::Token> tokens_;  // in installation order
};
