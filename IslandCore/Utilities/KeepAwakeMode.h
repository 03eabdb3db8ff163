#pragma once

// What keeps the machine awake: never, always, until a time, while any of a
// list of applications runs, while on external power, or while an external
// display is attached.

#include "IslandCore/Foundation/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

struct KeepAwakeMode {
    struct Off {
        friend bool operator==(Off, Off) = default;
    };
    struct Indefinitely {
        friend bool operator==(Indefinitely, Indefinitely) = default;
    };
    struct Until {
        Date end;
        friend bool operator==(const Until&, const Until&) = default;
    };
    struct WhileApps {
        std::vector<std::string> bundleIDs;  // order and duplicates kept
        friend bool operator==(const WhileApps&, const WhileApps&) = default;
    };
    struct WhileOnPower {
        friend bool operator==(WhileOnPower, WhileOnPower) = default;
    };
    struct WhileExternalDisplay {
        friend bool operator==(WhileExternalDisplay, WhileExternalDisplay) = default;
    };

    std::variant<Off, Indefinitely, Until, WhileApps, WhileOnPower, WhileExternalDisplay> value;

    static KeepAwakeMode off() { return {Off{}}; }
    static KeepAwakeMode indefinitely() { return {Indefinitely{}}; }
    static KeepAwakeMode until(Date end) { return {Until{end}}; }
    static KeepAwakeMode whileApps(std::vector<std::string> bundleIDs) { return {WhileApps{std::move(bundleIDs)}}; }
    static KeepAwakeMode whileOnPower() { return {WhileOnPower{}}; }
    static KeepAwakeMode whileExternalDisplay() { return {WhileExternalDisplay{}}; }

    // One member named after the case, holding an object: {"off":{}},
    // {"until":{"_0":<seconds since 2001-01-01 UTC>}}, {"whileApps":{"_0":[...]}}.
    nlohmann::json toJson() const;
    // Exactly one member must name a case (others are ignored); no value otherwise.
    static std::optional<KeepAwakeMode> fromJson(const nlohmann::json& json);

    friend bool operator==(const KeepAwakeMode&, const KeepAwakeMode&) = default;
};
