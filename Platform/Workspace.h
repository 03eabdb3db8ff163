#pragma once

// The desktop's handling of files and links: opening a file with its
// default application, or a URL with the default browser or handler.
//
// Backends: QtWorkspace (QDesktopServices, Platform/Qt) in the application,
// FakeWorkspace in tests. Main thread only.

#include "IslandCore/Foundation/URL.h"

#include <filesystem>

class Workspace {
public:
    virtual ~Workspace() = default;

    // Hands the file (or folder) to its default application. Returns whether
    // the desktop took it; nothing reports whether an application opened it.
    virtual bool openFile(const std::filesystem::path& path) { (void)path; return false; }
    // Hands the URL to its default handler.
    virtual bool openURL(const URL& url) { (void)url; return false; }
};
