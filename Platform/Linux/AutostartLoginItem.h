#pragma once

// Launch at login through the XDG autostart folder: enabled means
// <folder>/korvid.desktop exists and is not Hidden=true; enabling writes the
// entry (atomically) for the program given, disabling removes it.

#include "Platform/LoginItem.h"

#include <filesystem>
#include <string>

class AutostartLoginItem final : public LoginItem {
public:
    AutostartLoginItem(std::filesystem::path autostartFolder, std::string program);

    // $XDG_CONFIG_HOME/autostart (an absolute XDG_CONFIG_HOME only), else ~/.config/autostart.
    static std::filesystem::path defaultFolder();
    // The running program's own file (the target of /proc/self/exe).
    static std::string currentProgram();

    bool isEnabled() override;
    std::optional<std::string> setEnabled(bool enabled) override;

    std::filesystem::path entryPath() const;

private:
    std::filesystem::path folder_;
    std::string program_;
};
