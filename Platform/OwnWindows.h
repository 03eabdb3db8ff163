#pragma once

// Korvid's own windows as the keyboard sees them: which of them has the
// keyboard focus, and whether one that expects the keys while it is on screen
// is showing: a dialog (modal or not), a menu or other popup, or a window
// that says so through kTakesKeysWhileShownProperty (the shelf's preview).
// Parts that take a key from the whole desktop (the island's hold on Escape)
// let it go while one of these stands in front of them.
//
// Windows are named by their native id (on X11 the window's XID).
// Backends: QtOwnWindows (Platform/Qt) in the application, FakeOwnWindows in
// tests. Main thread only; changed() is sent on the main thread, at once.

#include "Platform/Publisher.h"

#include <cstdint>
#include <optional>
#include <variant>

class OwnWindows {
public:
    // The window property (a bool) by which a window that is neither a
    // dialog nor a popup asks for the keys while it is on screen.
    static constexpr const char* kTakesKeysWhileShownProperty = "korvidTakesKeysWhileShown";

    struct State {
        // The native id of our window with the keyboard focus; none while
        // another program's window (or no window) has it.
        std::optional<std::uint64_t> focused;
        // A dialog, popup or window that takes the keys while shown is on screen.
        bool keyTakerShown = false;
        friend bool operator==(const State&, const State&) = default;
    };

    virtual ~OwnWindows() = default;

    virtual State state() const = 0;
    // Sent after each change of state().
    virtual Publisher<std::monostate> changed() const = 0;
};
