#pragma once

// Whether the desktop asks for reduced motion, from what its settings say:
// GNOME's org.gnome.desktop.interface enable-animations (as `gsettings get`
// prints it) or KDE's AnimationDurationFactor in kdeglobals.

#include <optional>
#include <string_view>

namespace ReduceMotionSupport {

// From the output of `gsettings get org.gnome.desktop.interface enable-animations`:
// "false" asks for reduced motion, "true" does not; anything else is no answer.
std::optional<bool> fromGSettings(std::string_view output);

// From a line of `gsettings monitor org.gnome.desktop.interface enable-animations`
// ("enable-animations: false"): the same answer for the value after the key.
std::optional<bool> fromGSettingsMonitor(std::string_view line);

// From kdeglobals: AnimationDurationFactor=0 in the [KDE] group asks for
// reduced motion; another factor does not; no factor is no answer.
std::optional<bool> fromKdeGlobals(std::string_view contents);

}  // namespace ReduceMotionSupport
