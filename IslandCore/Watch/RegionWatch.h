#pragma once

// One watched rectangle of another application's window, sampled at an
// interval and judged by a rule. Stored as an element of watches.json:
//   {"id": "…", "name": "Build", "appBundleID": "org.gnome.Terminal", "appName": "Terminal",
//    "windowTitle": "make", "windowID": 12582919, "region": [[0.1, 0.8], [0.5, 0.1]],
//    "rule": {…}, "interval": 1.5, "enabled": true, "outcome": {…}, "templateID": "builtin.build"}
// "appBundleID" and "templateID" are left out when absent; "interval",
// "enabled" and "outcome" may be missing (1.5, true, the default outcome).

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Foundation/UUID.h"
#include "IslandCore/Watch/WatchOutcome.h"
#include "IslandCore/Watch/WatchRule.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

struct RegionWatch {
    static constexpr double kDefaultInterval = 1.5;

    UUID id;
    std::string name;
    std::optional<std::string> appBundleID;  // the application's desktop-file id
    std::string appName;
    std::string windowTitle;
    std::uint32_t windowID = 0;
    // Fractions of the window: origin at its top-left corner, y downwards.
    Rect region;
    WatchRule rule = WatchRule::textChanges();
    double interval = kDefaultInterval;
    bool enabled = true;
    WatchOutcome outcome;
    std::optional<std::string> templateID;

    nlohmann::json toJson() const;
    // Throws WatchDecodeError.
    static RegionWatch fromJson(const nlohmann::json& json);

    friend bool operator==(const RegionWatch&, const RegionWatch&) = default;
};
