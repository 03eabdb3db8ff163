#pragma once

// The desktop's application windows, frontmost first: for each its
// identifier, owning process, layer, bounds, title and class (desktop
// elements are left out).
//
// Layers: 0 is the normal application layer; other layers sit above it
// (kFloatingLayer for dialogs, menus and other helper windows, kDockLayer
// for docks and panels). Bounds are in screen pixels of the window system,
// origin at the top left, y downwards, without the window manager's frame.
//
// Backends: X11WindowList (Platform/Linux, EWMH) in the application,
// FakeWindowList in tests. Any thread may ask.

#include "IslandCore/Foundation/WindowIdentity.h"
#include "IslandCore/Island/WindowSample.h"

#include <optional>
#include <string>
#include <vector>

// One window with what names it and its application ("" where the window
// says nothing).
struct WindowInfo {
    WindowSample sample;
    std::string title;  // _NET_WM_NAME, else WM_NAME
    std::string windowClass;  // WM_CLASS class ("Gnome-terminal")
    std::string windowInstance;  // WM_CLASS instance ("gnome-terminal-server")
    std::string gtkApplicationID;  // _GTK_APPLICATION_ID
    std::string kdeDesktopFile;  // _KDE_NET_WM_DESKTOP_FILE
    // Viewable, not hidden, and on the current desktop (or on all of them):
    // what windows() lists.
    bool onScreen = true;

    // What the window says about its application, for Workspace::applicationID.
    WindowIdentity identity() const {
        WindowIdentity identity;
        if (sample.ownerPID != 0) identity.pid = sample.ownerPID;
        identity.gtkApplicationID = gtkApplicationID;
        identity.kdeDesktopFile = kdeDesktopFile;
        identity.wmClassInstance = windowInstance;
        identity.wmClassClass = windowClass;
        return identity;
    }

    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

class WindowList {
public:
    static constexpr int64_t kNormalLayer = 0;
    static constexpr int64_t kFloatingLayer = 3;
    static constexpr int64_t kDockLayer = 20;

    virtual ~WindowList() = default;

    // The windows now on screen; none when the list cannot be read.
    virtual std::optional<std::vector<WindowSample>> windows() = 0;

    // Every application window, off screen (minimised, on another desktop)
    // too, with what names it, frontmost first; none when the list cannot be
    // read. By default the on-screen ones, unnamed.
    virtual std::optional<std::vector<WindowInfo>> allWindows();
};
