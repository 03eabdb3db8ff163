#pragma once

// Korvid's own windows as the keyboard and the island see them: which of them
// has the keyboard focus, whether one that expects the keys while it is on
// screen is showing (a dialog, modal or not, a menu or other popup, or a
// window that says so through kTakesKeysWhileShownProperty, the shelf's
// preview), and what the island does for the windows on screen. Parts that
// take a key from the whole desktop (the island's hold on Escape) let it go
// while one of these stands in front of them.
//
// Every framed window of ours (a normal window or a dialog) is placed as it is
// shown, by WindowPlacement, clear of the island the clearance source
// describes: a window shown anew is centred below the island, one shown again
// stays where the user left it unless the island covers it there or it lies
// on no screen wholly (a screen unplugged or made smaller since). A window
// brought forward while it is on screen (kBroughtForwardEvent) is checked in
// the same way. Where the island has to close or hide for a window, the state
// says so while that window is on screen.
//
// Windows are named by their native id (on X11 the window's XID).
// Backends: QtOwnWindows (Platform/Qt) in the application, FakeOwnWindows in
// tests. Main thread only; changed() is sent on the main thread, at once.

#include "IslandCore/Island/WindowPlacement.h"
#include "Platform/Publisher.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

class OwnWindows {
public:
    // The window property (a bool) by which a window that is neither a
    // dialog nor a popup asks for the keys while it is on screen.
    static constexpr const char* kTakesKeysWhileShownProperty = "korvidTakesKeysWhileShown";
    // The type of the event (a number in Qt's range of an application's own
    // events) a view sends to a top-level window of its own that is on screen
    // as it brings the window forward: the window is placed as one shown again.
    static constexpr int kBroughtForwardEvent = 1000 + 0x4b46;

    struct State {
        // The native id of our window with the keyboard focus; none while
        // another program's window (or no window) has it.
        std::optional<std::uint64_t> focused;
        // A dialog, popup or window that takes the keys while shown is on screen.
        bool keyTakerShown = false;
        // What the island does for the windows of ours on screen: the most
        // any of them was placed with.
        WindowPlacement::Island island = WindowPlacement::Island::stays;
        friend bool operator==(const State&, const State&) = default;
    };

    virtual ~OwnWindows() = default;

    virtual State state() const = 0;
    // Sent after each change of state().
    virtual Publisher<std::monostate> changed() const = 0;

    // Where the island is, asked as each window is placed (screen points,
    // origin at the top left). Without a source, or while it answers none,
    // windows keep clear of nothing: they are centred in their screen's work area.
    using ClearanceSource = std::function<std::optional<WindowPlacement::Clearance>()>;
    virtual void keepClearOfIsland(ClearanceSource source) = 0;
};
