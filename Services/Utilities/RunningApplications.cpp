#include "Services/Utilities/RunningApplications.h"

#include "IslandCore/Foundation/ApplicationIdentity.h"
#include "Platform/WindowList.h"
#include "Platform/Workspace.h"

#include <tuple>
#include <vector>

namespace RunningApplications {

std::set<std::string> ids(WindowList& windows, Workspace& workspace) {
    std::set<std::string> found;
    const auto all = windows.allWindows();
    if (!all) return found;
    // An application's windows usually say the same about it: each telling
    // is resolved once.
    std::set<std::tuple<std::string, std::string, std::string, std::string>> seen;
    // The installed applications are listed once for all windows.
    const std::vector<DesktopEntry> installed = all->empty() ? std::vector<DesktopEntry>{} : workspace.applications();
    for (const WindowInfo& window : *all) {
        if (!seen.emplace(window.gtkApplicationID, window.kdeDesktopFile, window.windowInstance, window.windowClass)
                 .second)
            continue;
        if (auto id = ApplicationIdentity::resolve(window.identity(), installed)) found.insert(std::move(*id));
    }
    return found;
}

}  // namespace RunningApplications
