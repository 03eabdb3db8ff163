#pragma once

// Which installed application a window belongs to: its desktop-file id (what
// Korvid stores wherever an application's identity is kept) and its name.
// Tried in order: the window's _GTK_APPLICATION_ID, its
// _KDE_NET_WM_DESKTOP_FILE, the entry whose StartupWMClass is the WM_CLASS
// class, the entry whose id is the class or the instance ignoring case, and
// else the class itself. The name is the entry's Name=, else the class.

#include "Platform/WindowList.h"
#include "Platform/Workspace.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

class ApplicationIdentity {
public:
    struct Identity {
        std::string id;
        std::string name;
        friend bool operator==(const Identity&, const Identity&) = default;
    };

    explicit ApplicationIdentity(Workspace& workspace) : workspace_(workspace) {}

    // None when the window names no application at all.
    std::optional<Identity> of(const WindowInfo& window);

    // Forgets what was looked up (applications installed or removed since).
    void forget();

private:
    std::optional<Identity> lookUp(const WindowInfo& window);

    Workspace& workspace_;
    std::mutex mutex_;
    std::map<std::string, std::optional<Identity>> known_;
};
