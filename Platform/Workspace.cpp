#include "Platform/Workspace.h"

#include "IslandCore/Foundation/ApplicationIdentity.h"

namespace {

class NoWorkspace final : public Workspace {
public:
    std::optional<DesktopEntry> application(std::string_view) override { return std::nullopt; }
};

}  // namespace

Workspace& Workspace::unavailable() {
    static NoWorkspace none;
    return none;
}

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
