#pragma once

// A pointer or key event seen by an event monitor, and the masks that select
// which events a monitor wants. Positions are global screen coordinates in
// points, origin at the top left, y down.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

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

// Where a scroll event lies in a touchpad gesture; a classic mouse wheel has none.
enum class ScrollPhase : std::uint8_t { none, began, changed, ended, momentum };

// Bits of EventMonitorEvent::modifierFlags.
namespace EventModifierFlag {
inline constexpr std::uint64_t shift = std::uint64_t{1} << 17;
inline constexpr std::uint64_t control = std::uint64_t{1} << 18;
inline constexpr std::uint64_t option = std::uint64_t{1} << 19;
inline constexpr std::uint64_t command = std::uint64_t{1} << 20;
}  // namespace EventModifierFlag

struct EventMonitorEvent {
    EventMonitorEventType type = EventMonitorEventType::mouseMoved;
    double x = 0;
    double y = 0;
    double scrollDeltaX = 0;  // scroll wheel only: positive is right
    double scrollDeltaY = 0;  // scroll wheel only: positive is up
    std::uint32_t keyCode = 0;  // key down only: the platform's key number
    // Scroll wheel only: the deltas are in points (a touchpad) rather than in
    // lines (a wheel notch is one line); the gesture phase; and whether the
    // device's direction is inverted ("natural" scrolling).
    bool hasPreciseScrollingDeltas = false;
    ScrollPhase scrollPhase = ScrollPhase::none;
    bool isDirectionInvertedFromDevice = false;
    // Local monitors: the native id of our window the event was sent to; 0
    // for global monitors.
    std::uint64_t window = 0;
    // Global presses: the native id of the top-level window under the pointer
    // as the backend saw the press (on X11 the application's own window, also
    // for a press on the window manager's frame round it); 0 when unknown.
    std::uint64_t windowUnderPointer = 0;
    // Global presses: the innermost window under the pointer (a window another
    // application holds inside its own, as a tray holds an embedded icon); 0
    // when unknown.
    std::uint64_t innermostWindowUnderPointer = 0;
    // Global presses: the native ids of the windows that went off screen
    // after the press and before the backend was done looking for the window
    // under the pointer, in the order they went (on X11 the root's children unmapped in
    // between, and the client windows their owners withdrew). One of them may
    // have taken the press although another window lies there by the time
    // the backend looked; a window that went before the press is not among
    // them. Empty when none went, or when the backend does not tell.
    std::vector<std::uint64_t> windowsHiddenSincePress{};
    // Key down only: the key's position as the original design numbers it (the
    // C key 8, X 7, V 9, whatever the layout types there); what the key types
    // with no modifier held (none when it types nothing); the modifiers held,
    // one bit each: Shift 17, Control 18, Option (Alt) 19, Command 20 (on Linux,
    // Control counts as Command and Super as Control); and whether the key was
    // already down (auto-repeat).
    std::int64_t positionalKeyCode = -1;
    std::optional<std::string> charactersIgnoringModifiers{};
    std::uint64_t modifierFlags = 0;
    bool isARepeat = false;
    // When the window system stamped the event, in milliseconds of its own
    // clock (on X11, the server's time); 0 when unknown. The same press seen
    // by a global and a local monitor carries the same stamp.
    std::uint64_t timestamp = 0;
    friend bool operator==(const EventMonitorEvent&, const EventMonitorEvent&) = default;
};
