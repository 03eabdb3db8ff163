#pragma once

// Where files can be shared to on this desktop: e-mail (through the
// desktop's mail composer, with the files attached) and the applications
// registered for the files' common MIME type, started with the files.
//
// Backends: ModuleShareTargets (Platform/Linux: xdg-email, and GIO's
// application registry in the share module) in the application,
// FakeShareTargets in tests. Main thread only.

#include "IslandCore/Foundation/DesktopEntry.h"

#include <filesystem>
#include <vector>

class ShareTargets {
public:
    virtual ~ShareTargets() = default;

    // Whether a mail composer can be started.
    virtual bool canEmail() = 0;
    // Opens a new mail with the files attached; whether it was started.
    virtual bool email(const std::vector<std::filesystem::path>& files) = 0;
    // The applications that take every one of the files (by their common
    // MIME type), in the registry's order, each with its entry's id, name,
    // path and Icon=; none when the files have no type in common.
    virtual std::vector<DesktopEntry> applicationsFor(const std::vector<std::filesystem::path>& files) = 0;
    // Starts the application with the files; whether it was started.
    virtual bool open(const DesktopEntry& application, const std::vector<std::filesystem::path>& files) = 0;
};
