#pragma once

// Asks the desktop whether it wants reduced motion: GNOME's setting through
// `gsettings` (bounded to a second) or KDE's kdeglobals; no when neither says so.

#include <filesystem>

namespace DesktopMotion {

bool reduceMotion();
// The same with the kdeglobals file to read given (tests).
bool reduceMotion(const std::filesystem::path& kdeGlobals, bool askGSettings);

}  // namespace DesktopMotion
