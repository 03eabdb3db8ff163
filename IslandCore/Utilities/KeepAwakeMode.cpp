#include "IslandCore/Utilities/KeepAwakeMode.h"

#include "IslandCore/Foundation/JsonReadSupport.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 6> kCaseNames{"off",       "indefinitely", "until",
                                                     "whileApps", "whileOnPower", "whileExternalDisplay"};

// A whole number of seconds is written without a fraction ("90", not "90.0").
nlohmann::json seconds(double value) {
    constexpr double kExact = 9007199254740992.0;  // 2^53: every whole double below it is exact
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < kExact)
        return static_cast<std::int64_t>(value);
    return value;
}

}  // namespace

nlohmann::json KeepAwakeMode::toJson() const {
    using json = nlohmann::json;
    const std::string name(kCaseNames[value.index()]);
    json payload = json::object();
    if (const auto* until = std::get_if<Until>(&value)) payload["_0"] = seconds(until->end.referenceSeconds());
    if (const auto* apps = std::get_if<WhileApps>(&value)) payload["_0"] = apps->bundleIDs;
    return json{{name, std::move(payload)}};
}

std::optional<KeepAwakeMode> KeepAwakeMode::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    std::size_t found = kCaseNames.size();
    for (std::size_t i = 0; i < kCaseNames.size(); ++i) {
        if (!json.contains(kCaseNames[i])) continue;
        if (found != kCaseNames.size()) return std::nullopt;  // more than one case named
        found = i;
    }
    if (found == kCaseNames.size()) return std::nullopt;
    const auto& payload = json.at(std::string(kCaseNames[found]));
    if (!payload.is_object()) return std::nullopt;
    switch (found) {
    case 0: return off();
    case 1: return indefinitely();
    case 2: {
        const auto* raw = JsonReadSupport::member(payload, "_0");
        auto seconds = raw ? JsonReadSupport::real(*raw) : std::nullopt;
        if (!seconds) return std::nullopt;
        return until(Date::fromReferenceSeconds(*seconds));
    }
    case 3: {
        const auto* raw = JsonReadSupport::member(payload, "_0");
        if (!raw || !raw->is_array()) return std::nullopt;
        std::vector<std::string> ids;
        for (const auto& element : *raw) {
            if (!element.is_string()) return std::nullopt;
            ids.push_back(element.get<std::string>());
        }
        return whileApps(std::move(ids));
    }
    case 4: return whileOnPower();
    default: return whileExternalDisplay();
    }
}
