#include "IslandCore/Watch/RegionWatch.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace {

const nlohmann::json& required(const nlohmann::json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) throw WatchDecodeError("Watch without \"" + std::string(key) + "\"");
    return *it;
}

std::string text(const nlohmann::json& json, const char* key) {
    const auto& value = required(json, key);
    if (!value.is_string()) throw WatchDecodeError("Watch \"" + std::string(key) + "\" is not a text");
    return value.get<std::string>();
}

std::optional<std::string> optionalText(const nlohmann::json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw WatchDecodeError("Watch \"" + std::string(key) + "\" is not a text");
    return it->get<std::string>();
}

double number(const nlohmann::json& value) {
    if (!value.is_number()) throw WatchDecodeError("Watch region holds a value that is not a number");
    return value.get<double>();
}

std::pair<double, double> pair(const nlohmann::json& value) {
    if (!value.is_array() || value.size() != 2) throw WatchDecodeError("Watch region is not [[x, y], [w, h]]");
    return {number(value[0]), number(value[1])};
}

}  // namespace

nlohmann::json RegionWatch::toJson() const {
    nlohmann::json json{{"id", id.toString()},
                        {"name", name},
                        {"appName", appName},
                        {"windowTitle", windowTitle},
                        {"windowID", windowID},
                        {"region", {{region.origin.x, region.origin.y}, {region.size.width, region.size.height}}},
                        {"rule", rule.toJson()},
                        {"interval", interval},
                        {"enabled", enabled},
                        {"outcome", outcome.toJson()}};
    if (appBundleID) json["appBundleID"] = *appBundleID;
    if (templateID) json["templateID"] = *templateID;
    return json;
}

RegionWatch RegionWatch::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw WatchDecodeError("A watch is an object");
    RegionWatch watch;
    const auto id = UUID::parse(text(json, "id"));
    if (!id) throw WatchDecodeError("Watch \"id\" is not a UUID");
    watch.id = *id;
    watch.name = text(json, "name");
    watch.appBundleID = optionalText(json, "appBundleID");
    watch.appName = text(json, "appName");
    watch.windowTitle = text(json, "windowTitle");

    const auto& windowID = required(json, "windowID");
    if (windowID.is_number_unsigned() || windowID.is_number_integer()) {
        const auto value = windowID.get<long long>();
        if (windowID.is_number_integer() && !windowID.is_number_unsigned() && value < 0)
            throw WatchDecodeError("Watch \"windowID\" is negative");
        const auto unsignedValue = windowID.get<unsigned long long>();
        if (unsignedValue > std::numeric_limits<std::uint32_t>::max())
            throw WatchDecodeError("Watch \"windowID\" is out of range");
        watch.windowID = static_cast<std::uint32_t>(unsignedValue);
    } else {
        throw WatchDecodeError("Watch \"windowID\" is not a whole number");
    }

    const auto& region = required(json, "region");
    if (!region.is_array() || region.size() != 2) throw WatchDecodeError("Watch region is not [[x, y], [w, h]]");
    const auto [x, y] = pair(region[0]);
    const auto [width, height] = pair(region[1]);
    watch.region = Rect(x, y, width, height);
    watch.rule = WatchRule::fromJson(required(json, "rule"));

    if (auto it = json.find("interval"); it != json.end() && !it->is_null()) {
        if (!it->is_number()) throw WatchDecodeError("Watch \"interval\" is not a number");
        watch.interval = it->get<double>();
    }
    if (auto it = json.find("enabled"); it != json.end() && !it->is_null()) {
        if (!it->is_boolean()) throw WatchDecodeError("Watch \"enabled\" is not a boolean");
        watch.enabled = it->get<bool>();
    }
    if (auto it = json.find("outcome"); it != json.end() && !it->is_null()) watch.outcome = WatchOutcome::fromJson(*it);
    watch.templateID = optionalText(json, "templateID");
    return watch;
}
