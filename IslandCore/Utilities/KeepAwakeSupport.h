#pragma once

// The keep-awake decision and how a mode is shown and chosen: the facts a
// mode is judged against, the remaining time of a timed mode, the strip's
// presets and which of them is current.

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Utilities/KeepAwakeMode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

struct KeepAwakeConditions {
    Date now;
    std::set<std::string> runningBundleIDs;  // desktop-file ids of the running applications
    bool onAC = false;
    bool externalDisplay = false;

    friend bool operator==(const KeepAwakeConditions&, const KeepAwakeConditions&) = default;
};

namespace KeepAwakeSupport {

inline constexpr std::array<int64_t, 3> kPresetMinutes = {15, 60, 120};

bool shouldStayAwake(const KeepAwakeMode& mode, const KeepAwakeConditions& conditions);

// Seconds left of an `until` mode (0 once its end passed); none for the others.
std::optional<double> remaining(const KeepAwakeMode& mode, Date now);

// "15m", "1h", "2h": whole hours above 59 minutes, else minutes.
std::string presetTitle(int64_t minutes);

// The preset an `until` mode shows as chosen: the first whose minutes are not
// below what is left (less a hundredth of a minute); none above the last
// preset and for every other mode.
std::optional<int64_t> currentPreset(const KeepAwakeMode& mode, Date now);

// The label of modes whose label is not a localised word: "∞", "⚡︎", and the
// time left of `until` as a clock ("14:59", "1:00:00"); none for off, apps
// and display.
std::optional<std::string> symbolLabel(const KeepAwakeMode& mode, Date now);

// Whether a display connector ("eDP-1", "LVDS1", "DSI-1") is the machine's own screen.
bool isBuiltInConnector(std::string_view connector);

}  // namespace KeepAwakeSupport
