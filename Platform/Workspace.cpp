#include "Platform/Workspace.h"

#include "IslandCore/Foundation/ApplicationIdentity.h"

std::optional<std::string> Workspace::applicationID(const WindowIdentity& window) {
    // The window's own properties decide without listing the applications.
    if (!window.gtkApplicationID.empty() || !window.kdeDesktopFile.empty())
        return ApplicationIdentity::resolve(window, {});
    return ApplicationIdentity::resolve(window, applications());
}

std::optional<std::string> Workspace::applicationIDOfProcess(std::int32_t pid) {
    const std::optional<std::string> executable = executableOf(pid);
    if (!executable) return std::nullopt;
    return ApplicationIdentity::resolveExecutable(*executable, applications());
}
