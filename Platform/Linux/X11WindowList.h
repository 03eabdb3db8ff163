#pragma once

// The window list of an X11 desktop, read from the window manager's EWMH
// properties: _NET_CLIENT_LIST_STACKING (else _NET_CLIENT_LIST) on the root
// window gives the application windows bottom to top; each one's
// _NET_WM_PID names its process (when its WM_CLIENT_MACHINE, if it has one,
// is this computer), _NET_WM_WINDOW_TYPE its layer, and its
// position is translated to root coordinates.
//
// A window is on screen when it is viewable (it and all its ancestors are
// mapped), its _NET_WM_STATE does not hold _NET_WM_STATE_HIDDEN, and its
// _NET_WM_DESKTOP is the current desktop or all of them. Titles are
// _NET_WM_NAME, else WM_NAME; WM_CLASS, _GTK_APPLICATION_ID and
// _KDE_NET_WM_DESKTOP_FILE name the application. Desktop
// windows are left out; NORMAL windows and windows without a type are in
// layer 0, docks in the dock layer, every other type in the floating layer.
//
// Without a display, or without a window manager that keeps the client list,
// the list cannot be read. The connection is opened on first use (and again
// after a failed attempt).

#include "Platform/WindowList.h"

#include <memory>
#include <mutex>
#include <string>

class X11Connection;

class X11WindowList final : public WindowList {
public:
    // An empty name means $DISPLAY.
    explicit X11WindowList(std::string displayName = {});
    ~X11WindowList() override;

    std::optional<std::vector<WindowSample>> windows() override;
    std::optional<std::vector<WindowInfo>> allWindows() override;

private:
    struct Atoms;

    std::optional<std::vector<WindowInfo>> list(bool offScreenToo);

    bool connectLocked();

    std::string displayName_;
    std::string hostName_;  // this computer's, for WM_CLIENT_MACHINE
    std::mutex mutex_;
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<Atoms> atoms_;
};
