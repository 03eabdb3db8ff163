#pragma once

// The frontmost application and the desktop on show, from the window
// manager's EWMH properties on the root window: _NET_ACTIVE_WINDOW (and that
// window's _NET_WM_PID), _NET_CURRENT_DESKTOP and _NET_CLIENT_LIST (the
// windows opened and closed), watched through a private connection. Changes
// are handed to `post`, which must run them on the main queue. Windows of
// this process never become the frontmost application: while one of them is
// active, or no window is (the property is cleared while the focus moves), or
// the active one has gone by the time it is read (a window of ours closed at
// once), the one before stays frontmost. Giving the focus back asks the
// window manager to activate that application's window.
//
// A change of the frontmost window's _NET_WM_STATE (it went fullscreen or
// back) signals activeSpaceChanged too, as a fullscreen window makes a space
// of its own on other systems.
//
// Without a display, or without a window manager that keeps the
// properties, there is no frontmost application and nothing is signalled.

#include "Platform/AliveToken.h"
#include "Platform/DesktopActivity.h"
#include "Platform/Subject.h"

#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>

class X11Connection;

class X11DesktopActivity final : public DesktopActivity {
public:
    using Post = std::function<void(std::function<void()>)>;

    explicit X11DesktopActivity(Post post, const char* displayName = nullptr);
    ~X11DesktopActivity() override;

    std::optional<std::int32_t> frontmostPID() const override;
    // Read when the window came to the front: its _GTK_APPLICATION_ID,
    // _KDE_NET_WM_DESKTOP_FILE and WM_CLASS.
    std::optional<WindowIdentity> frontmostWindow() const override;
    bool activateFrontmost() override;
    Publisher<std::monostate> applicationActivated() const override { return activated_.publisher(); }
    Publisher<std::monostate> activeSpaceChanged() const override { return spaceChanged_.publisher(); }
    // From the root window's _NET_CLIENT_LIST.
    Publisher<std::monostate> windowsChanged() const override { return windowsChanged_.publisher(); }

    bool isAvailable() const { return connection_ != nullptr; }

private:
    struct Atoms;
    struct Front {
        unsigned long window = 0;
        std::optional<std::int32_t> pid;
        WindowIdentity identity;
    };
    // Under the connection's lock.
    void readActiveWindow(struct _XDisplay* display);

    Post post_;
    pid_t ownPID_;
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<Atoms> atoms_;
    mutable std::mutex mutex_;
    Front front_;  // guarded by mutex_
    // The frontmost window whose _NET_WM_STATE is watched; under the connection's lock.
    unsigned long watched_ = 0;
    // Shared with posted work, which may run after this object is gone.
    AliveToken alive_;
    Subject<std::monostate> activated_;
    Subject<std::monostate> spaceChanged_;
    Subject<std::monostate> windowsChanged_;
};
