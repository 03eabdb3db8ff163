#pragma once

// A pointer or key event seen by an event monitor, and the masks that select
// which events a monitor wants. Positions are global screen coordinates in
// points, origin at the top left, y down.

#include <cstdint>
#include <initializer_list>

enum class EventMonitorEventType : std::uint32_t {
    mouseMoved,
    leftMouseDown,
    leftMouseUp,
    rightMouseDown,
    rightMouseUp,
    leftMouseDragged,
    rightMouseDragged,
    scrollWheel,
    keyDown,
};

struct EventMonitorMask {
    std::uint64_t bits = 0;

    static constexpr EventMonitorMask of(std::initializer_list<EventMonitorEventType> types) {
        EventMonitorMask mask;
        for (auto type : types) mask.bits |= std::uint64_t{1} << static_cast<std::uint32_t>(type);
        return mask;
    }
    constexpr bool contains(EventMonitorEventType type) const {
        return (bits >> static_cast<std::uint32_t>(type)) & 1u;
    }
    friend constexpr bool operator==(EventMonitorMask, EventMonitorMask) = default;
};

struct EventMonitorEvent {
    EventMonitorEventType type = EventMonitorEventType::mouseMoved;
    double x = 0;
    double y = 0;
    double scrollDeltaX = 0;  // scroll wheel only: positive is right
    double scrollDeltaY = 0;  // scroll wheel only: positive is up
    std::uint32_t keyCode = 0;  // key down only: the platform's key number
    friend bool operator==(const EventMonitorEvent&, const EventMonitorEvent&) = default;
};
