#include "IslandCore/Utilities/KeepAwakeSupport.h"

#include "IslandCore/Timers/RulerSupport.h"

#include <algorithm>

namespace KeepAwakeSupport {

bool shouldStayAwake(const KeepAwakeMode& mode, const KeepAwakeConditions& conditions) {
    struct Visitor {
        const KeepAwakeConditions& c;
        bool operator()(const KeepAwakeMode::Off&) const { return false; }
        bool operator()(const KeepAwakeMode::Indefinitely&) const { return true; }
        bool operator()(const KeepAwakeMode::Until& until) const {
            return c.now.secondsSince1970 < until.end.secondsSince1970;
        }
        bool operator()(const KeepAwakeMode::WhileApps& apps) const {
            return std::any_of(apps.bundleIDs.begin(), apps.bundleIDs.end(),
                               [this](const std::string& id) { return c.runningBundleIDs.count(id) > 0; });
        }
        bool operator()(const KeepAwakeMode::WhileOnPower&) const { return c.onAC; }
        bool operator()(const KeepAwakeMode::WhileExternalDisplay&) const { return c.externalDisplay; }
    };
    return std::visit(Visitor{conditions}, mode.value);
}

std::optional<double> remaining(const KeepAwakeMode& mode, Date now) {
    const auto* until = std::get_if<KeepAwakeMode::Until>(&mode.value);
    if (!until) return std::nullopt;
    return std::max(0.0, until->end.secondsSince(now));
}

std::string presetTitle(int64_t minutes) {
    return minutes > 59 ? std::to_string(minutes / 60) + "h" : std::to_string(minutes) + "m";
}

std::optional<int64_t> currentPreset(const KeepAwakeMode& mode, Date now) {
    const auto* until = std::get_if<KeepAwakeMode::Until>(&mode.value);
    if (!until) return std::nullopt;
    const double left = until->end.secondsSince(now) / 60.0 - 0.01;
    for (int64_t minutes : kPresetMinutes)
        if (left <= static_cast<double>(minutes)) return minutes;
    return std::nullopt;
}

std::optional<std::string> symbolLabel(const KeepAwakeMode& mode, Date now) {
    if (std::holds_alternative<KeepAwakeMode::Indefinitely>(mode.value)) return "\u221E";
    if (std::holds_alternative<KeepAwakeMode::WhileOnPower>(mode.value)) return "\u26A1\uFE0E";
    if (auto left = remaining(mode, now)) return RulerSupport::clock(*left);
    return std::nullopt;
}

bool isBuiltInConnector(std::string_view connector) {
    for (std::string_view prefix : {"eDP", "LVDS", "DSI"})
        if (connector.substr(0, prefix.size()) == prefix) return true;
    return false;
}

}  // namespace KeepAwakeSupport
