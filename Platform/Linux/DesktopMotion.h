#pragma once

// Asks KDE whether it wants reduced motion (AnimationDurationFactor in
// kdeglobals); no when it does not say so. GNOME's setting comes from
// `gsettings`, which App/DesktopMotionSetting runs as a child.

#include <filesystem>

namespace DesktopMotion {

bool reduceMotion();
// The same with the kdeglobals file to read given (tests).
bool reduceMotion(const std::filesystem::path& kdeGlobals);

}  // namespace DesktopMotion
