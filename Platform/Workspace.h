#pragma once

// The desktop's applications and its handling of files and links.
//
// Applications are named by their desktop-file id (the .desktop file name
// without the suffix, e.g. "firefox", "org.videolan.VLC"), which Korvid uses
// wherever an application's identity is stored or compared. Opening hands a
// file to its default application, or a URL to the default browser or
// handler.
//
// Backends: XdgWorkspace (Platform/Linux: application lookup) and QtWorkspace
// (Platform/Qt: opening through QDesktopServices, lookup passed on to the
// workspace it wraps) in the application, FakeWorkspace in tests. Any
// thread may look applications up; opening belongs to the main thread.

#include "IslandCore/Foundation/DesktopEntry.h"
#include "IslandCore/Foundation/URL.h"
#include "Platform/SharedInstance.h"

#include <filesystem>
#include <optional>
#include <string_view>

class Workspace : public SharedInstance<Workspace> {
public:
    virtual ~Workspace() = default;

    // The installed application with this id; none when there is none (or
    // the id cannot name one).
    virtual std::optional<DesktopEntry> application(std::string_view applicationID) = 0;

    // Hands the file (or folder) to its default application. Returns whether
    // the desktop took it; nothing reports whether an application opened it.
    // A workspace that cannot open anything answers false.
    virtual bool openFile(const std::filesystem::path& path) {
        (void)path;
        return false;
    }
    // The application that opening the URL would start (the default handler
    // of its scheme); none when there is none or it is not known.
    virtual std::optional<DesktopEntry> applicationToOpen(const URL& url) {
        (void)url;
        return std::nullopt;
    }
    // The default application for a MIME type ("text/calendar"); none when
    // there is none or it is not known.
    virtual std::optional<DesktopEntry> defaultApplication(std::string_view mimeType) {
        (void)mimeType;
        return std::nullopt;
    }
    // Hands the URL to its default handler.
    virtual bool openURL(const URL& url) {
        (void)url;
        return false;
    }
    // Starts the application an entry describes. Returns whether the desktop
    // took the request.
    virtual bool launchApplication(const DesktopEntry& entry) {
        (void)entry;
        return false;
    }
    // Shows the file selected in a file-manager window (or, where the file
    // manager cannot select, its folder). Returns whether the desktop took it.
    virtual bool revealFile(const std::filesystem::path& path) {
        (void)path;
        return false;
    }

    // shared() is the workspace App/ installed; while there is none, this
    // one, which knows no applications.
    static Workspace& unavailable();
};
