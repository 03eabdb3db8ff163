#pragma once

// Which application is in front, and the moments that may change what covers
// the screen: another application became active, or the desktop (workspace)
// on show changed.
//
// The frontmost application is the owner of the latest active window of
// another process: while one of our own windows has the focus, the
// application that had it before stays frontmost.
//
// Backends: X11DesktopActivity (Platform/Linux, from the window manager's
// _NET_ACTIVE_WINDOW and _NET_CURRENT_DESKTOP) in the application,
// FakeDesktopActivity in tests. The signals are delivered on the main queue.

#include "IslandCore/Foundation/WindowIdentity.h"
#include "Platform/Publisher.h"

#include <cstdint>
#include <optional>
#include <variant>

class DesktopActivity {
public:
    virtual ~DesktopActivity() = default;

    // The process id of the frontmost application, none when there is none.
    virtual std::optional<std::int32_t> frontmostPID() const = 0;

    // What the frontmost application's window says about its application
    // (see Workspace::applicationID); none when there is none.
    virtual std::optional<WindowIdentity> frontmostWindow() const { return std::nullopt; }

    // Gives the keyboard focus back to the frontmost application's window.
    // False when there is none or the window system refused.
    virtual bool activateFrontmost() = 0;

    virtual Publisher<std::monostate> applicationActivated() const = 0;
    virtual Publisher<std::monostate> activeSpaceChanged() const = 0;
    // A window was opened or closed: the list of application windows changed.
    virtual Publisher<std::monostate> windowsChanged() const = 0;
};
