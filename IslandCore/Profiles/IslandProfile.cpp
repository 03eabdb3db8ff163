#include "IslandCore/Profiles/IslandProfile.h"

#include "IslandCore/Profiles/ProfileCondition.h"
#include "IslandCore/Profiles/ProfileJson.h"

#include <nlohmann/json.hpp>

bool IslandProfile::suppresses(const std::string& activityID) const {
    for (const std::string& entry : suppressedActivities) {
        if (activityID == entry) return true;
        if (activityID.size() > entry.size() && activityID.compare(0, entry.size(), entry) == 0 &&
            activityID[entry.size()] == '.')
            return true;
    }
    return false;
}

nlohmann::json IslandProfile::toJson() const {
    nlohmann::json json{{"id", id}, {"name", name}, {"symbol", symbol}};
    if (sections) json["sections"] = *sections;
    if (defaultSection) json["defaultSection"] = *defaultSection;
    json["suppressedActivities"] = suppressedActivities;
    return json;
}

IslandProfile IslandProfile::fromJson(const nlohmann::json& json) {
    using namespace ProfileJson;
    if (!json.is_object()) throw ProfileDecodingError("Expected a profile object.");
    IslandProfile profile;
    profile.id = string(required(json, "id"), "id");
    profile.name = string(required(json, "name"), "name");
    profile.symbol = string(required(json, "symbol"), "symbol");
    if (const auto* sections = optional(json, "sections")) profile.sections = strings(*sections, "sections");
    if (const auto* section = optional(json, "defaultSection"))
        profile.defaultSection = string(*section, "defaultSection");
    profile.suppressedActivities = strings(required(json, "suppressedActivities"), "suppressedActivities");
    return profile;
}
