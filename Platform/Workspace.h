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
#include "IslandCore/Foundation/WindowIdentity.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Workspace {
public:
    virtual ~Workspace() = default;

    // The installed application with this id; none when there is none (or
    // the id cannot name one).
    virtual std::optional<DesktopEntry> application(std::string_view applicationID) = 0;

    // Every installed application once (where two folders hold the same id,
    // the one application() finds). A workspace that cannot list answers none.
    virtual std::vector<DesktopEntry> applications() { return {}; }

    // The desktop-file id of the application a window belongs to, by the one
    // rule every feature uses (ApplicationIdentity::resolve over
    // applications()); none when the window names nothing.
    std::optional<std::string> applicationID(const WindowIdentity& window);
    // The desktop-file id of a process that shows no window: its executable
    // matched against the entries' Exec= (ApplicationIdentity::resolveExecutable).
    // A process that shows windows is named through them, with applicationID().
    std::optional<std::string> applicationIDOfProcess(std::int32_t pid);
    // The executable a process runs; none when it cannot be read.
    virtual std::optional<std::string> executableOf(std::int32_t pid) {
        (void)pid;
        return std::nullopt;
    }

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
};
