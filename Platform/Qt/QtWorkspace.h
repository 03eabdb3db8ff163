#pragma once

// Opens files and links through QDesktopServices (on Linux: xdg-open).

#include "Platform/Workspace.h"

class QtWorkspace final : public Workspace {
public:
    bool openFile(const std::filesystem::path& path) override;
    bool openURL(const URL& url) override;
};
