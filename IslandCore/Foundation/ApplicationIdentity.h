#pragma once

// The one rule that names a window's application by its desktop-file id,
// used by every feature that stores or compares applications:
//   1. the window's _GTK_APPLICATION_ID;
//   2. its _KDE_NET_WM_DESKTOP_FILE (a path or a ".desktop" suffix dropped);
//   3. the installed entry whose StartupWMClass equals the WM_CLASS class;
//   4. the installed entry whose id equals the class, then the instance,
//      ignoring ASCII case;
//   5. the WM_CLASS class itself.
// None when the window carries none of these.

#include "IslandCore/Foundation/DesktopEntry.h"
#include "IslandCore/Foundation/WindowIdentity.h"

#include <optional>
#include <string>
#include <vector>

namespace ApplicationIdentity {

std::optional<std::string> resolve(const WindowIdentity& window, const std::vector<DesktopEntry>& installed);

// A process without a window: the first installed entry whose Exec= program
// is the executable, by its full path when Exec names one, else by its file
// name (a program run through "env" counts by the program after it). None
// when no entry names it.
std::optional<std::string> resolveExecutable(const std::string& executablePath,
                                             const std::vector<DesktopEntry>& installed);

}  // namespace ApplicationIdentity
