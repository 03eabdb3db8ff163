#pragma once

// The settings pages' texts were written for another desktop; the words that
// name its parts (the file browser, the system's settings, its shortcuts, its
// machines and their notch, its symbol library) and its input (a trackpad's
// swipe, which a mouse makes with its wheel) are replaced by the Linux ones
// from this one table.

#include <string>
#include <string_view>

namespace SettingsWording {

std::string forLinux(std::string_view text);

}  // namespace SettingsWording
