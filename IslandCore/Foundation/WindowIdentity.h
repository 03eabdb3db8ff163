#pragma once

// What a window says about the application it belongs to: the properties
// the application-identity resolver reads (X11: _GTK_APPLICATION_ID,
// _KDE_NET_WM_DESKTOP_FILE, WM_CLASS and _NET_WM_PID). Empty texts are
// properties the window does not carry.

#include <cstdint>
#include <optional>
#include <string>

struct WindowIdentity {
    std::optional<std::int32_t> pid;
    std::string gtkApplicationID;
    std::string kdeDesktopFile;
    std::string wmClassInstance;  // WM_CLASS's first text
    std::string wmClassClass;  // WM_CLASS's second text

    friend bool operator==(const WindowIdentity&, const WindowIdentity&) = default;
};
