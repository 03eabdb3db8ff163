#pragma once

// The desktop's installed applications. An application is named by its
// desktop-file id (the .desktop file name without the suffix, e.g.
// "firefox", "org.videolan.VLC"), which Korvid uses wherever an
// application's identity is stored or compared.
//
// Backends: XdgWorkspace (Platform/Linux) in the application, FakeWorkspace
// in tests. Any thread may ask.

#include "IslandCore/Foundation/DesktopEntry.h"

#include <optional>
#include <string_view>

class Workspace {
public:
    virtual ~Workspace() = default;

    // The installed application with this id; none when there is none (or
    // the id cannot name one).
    virtual std::optional<DesktopEntry> application(std::string_view applicationID) = 0;

    // The workspace the application chose at start-up; until then one that
    // knows no applications.
    static Workspace& shared();
    static Workspace* setShared(Workspace* workspace);
};
