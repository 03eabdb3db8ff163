#pragma once

// A system tray for one test on a private X server: it owns the screen's
// _NET_SYSTEM_TRAY_S0 selection, announces itself as a tray manager does, and
// docks the icon that asked last, as a square at a fixed place on the screen
// (the icon's window reparented into the tray's own). It reads its events
// only when pump() is called.
//
//   XEmbedTray tray(desktop.display(), {1880, 1040, 32, 32});
//   ... start the program with the icon ...
//   eventually([&] { tray.pump(); return tray.icon().has_value(); }, 20s);
//
// The header leaves Xlib out (its macros clash with other headers).

#include "tests/Support/XScreenCapture.h"

#include <optional>
#include <string>

struct _XDisplay;

class XEmbedTray {
public:
    // Connects to `display` and takes the tray's selection; ready() tells
    // whether it could.
    XEmbedTray(const std::string& display, const ScreenBox& place);
    ~XEmbedTray();
    XEmbedTray(const XEmbedTray&) = delete;
    XEmbedTray& operator=(const XEmbedTray&) = delete;

    bool ready() const { return window_ != 0; }
    // Handles the events that arrived: docks an icon that asks.
    void pump();
    // Where the docked icon lies on the screen; none before one docked.
    std::optional<ScreenBox> icon() const;
    // How many times an icon asked to dock (a program started again asks again).
    int docked() const { return docked_; }

private:
    struct _XDisplay* display_ = nullptr;
    ScreenBox place_;
    unsigned long window_ = 0;
    unsigned long icon_ = 0;
    int docked_ = 0;
};
