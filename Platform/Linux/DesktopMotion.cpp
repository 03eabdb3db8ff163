#include "Platform/Linux/DesktopMotion.h"

#include "IslandCore/Settings/ReduceMotionSupport.h"
#include "Platform/HomeFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace DesktopMotion {

namespace {

std::filesystem::path kdeGlobalsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config && std::filesystem::path(config).is_absolute())
        return std::filesystem::path(config) / "kdeglobals";
    return HomeFolder::path() / ".config" / "kdeglobals";
}

}  // namespace

bool reduceMotion(const std::filesystem::path& kdeGlobals) {
    std::ifstream file(kdeGlobals, std::ios::binary);
    if (!file) return false;
    std::stringstream text;
    text << file.rdbuf();
    return ReduceMotionSupport::fromKdeGlobals(text.str()).value_or(false);
}

bool reduceMotion() { return reduceMotion(kdeGlobalsPath()); }

}  // namespace DesktopMotion
