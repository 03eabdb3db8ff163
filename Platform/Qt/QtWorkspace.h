#pragma once

// Opens files and links through QDesktopServices (on Linux: xdg-open),
// starts applications with `gio launch` of their desktop entry, reveals files
// through the file manager's org.freedesktop.FileManager1 interface (else
// opens their folder), and passes application lookups on to the workspace it
// wraps.

#include "Platform/Workspace.h"

class QtWorkspace final : public Workspace {
public:
    explicit QtWorkspace(Workspace& applications) : applications_(applications) {}

    std::optional<DesktopEntry> application(std::string_view applicationID) override {
        return applications_.application(applicationID);
    }
    std::optional<DesktopEntry> applicationToOpen(const URL& url) override {
        return applications_.applicationToOpen(url);
    }
    std::vector<DesktopEntry> applications() override { return applications_.applications(); }
    std::optional<std::string> executableOf(std::int32_t pid) override { return applications_.executableOf(pid); }
    std::optional<DesktopEntry> defaultApplication(std::string_view mimeType) override {
        return applications_.defaultApplication(mimeType);
    }
    bool openFile(const std::filesystem::path& path) override;
    bool openURL(const URL& url) override;
    bool launchApplication(const DesktopEntry& entry) override;
    // Asks the file manager without waiting; when it cannot be asked or
    // answers with an error, the folder is opened instead.
    bool revealFile(const std::filesystem::path& path) override;

private:
    Workspace& applications_;
};
