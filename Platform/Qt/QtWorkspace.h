#pragma once

// Opens files and links through QDesktopServices (on Linux: xdg-open) and
// passes application lookups on to the workspace it wraps.

#include "Platform/Workspace.h"

class QtWorkspace final : public Workspace {
public:
    explicit QtWorkspace(Workspace& applications) : applications_(applications) {}

    std::optional<DesktopEntry> application(std::string_view applicationID) override {
        return applications_.application(applicationID);
    }
    std::optional<DesktopEntry> applicationToOpen(const URL& url) override { return applications_.applicationToOpen(url); }
    bool openFile(const std::filesystem::path& path) override;
    bool openURL(const URL& url) override;

private:
    Workspace& applications_;
};
