#pragma once

// The platform's mouse and key monitors. A global monitor sees events sent to
// other applications and cannot change them; a local monitor sees events sent
// to our own windows and answers the event to let it through or no value to
// swallow it. Handlers run on the main thread.

#include "Platform/EventMonitorEvent.h"

#include <cstdint>
#include <functional>
#include <optional>

class EventMonitorBackend {
public:
    using Token = std::int64_t;
    using GlobalHandler = std::function<void(const EventMonitorEvent&)>;
    using LocalHandler = std::function<std::optional<EventMonitorEvent>(const EventMonitorEvent&)>;

    // The window property by which a window that takes pointer input only
    // inside a region (e.g. one with an input shape) names that region (a
    // QRegion in window coordinates): a backend that tells our windows' events
    // from other applications' lets pointer events outside it reach the global
    // monitors, as they belong to the windows below.
    static constexpr const char* kInputRegionProperty = "korvidInputRegion";

    virtual ~EventMonitorBackend() = default;

    // No value when the platform cannot install the monitor.
    virtual std::optional<Token> addGlobalMonitor(EventMonitorMask mask, GlobalHandler handler) = 0;
    virtual std::optional<Token> addLocalMonitor(EventMonitorMask mask, LocalHandler handler) = 0;
    // Removing an unknown or already removed token does nothing.
    virtual void removeMonitor(Token token) = 0;
};
