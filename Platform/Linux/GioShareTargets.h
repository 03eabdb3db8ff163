#pragma once

// Share targets from the desktop: e-mail through xdg-email (one --attach per
// file; offered only when xdg-email is installed) and the applications GIO
// registers for the files' common MIME type, launched with the files.

#include "Platform/ShareTargets.h"

class GioShareTargets final : public ShareTargets {
public:
    bool canEmail() override;
    bool email(const std::vector<std::filesystem::path>& files) override;
    std::vector<DesktopEntry> applicationsFor(const std::vector<std::filesystem::path>& files) override;
    bool open(const DesktopEntry& application, const std::vector<std::filesystem::path>& files) override;
};
