#include "IslandCore/Profiles/ProfileRule.h"

#include "IslandCore/Profiles/ProfileJson.h"

#include <nlohmann/json.hpp>

std::vector<ProfileCondition> ProfileRule::matchedConditions(const ContextSnapshot& snapshot,
                                                             const Calendar& calendar) const {
    if (!enabled || conditions.empty()) return {};
    std::vector<ProfileCondition> matched;
    for (const ProfileCondition& condition : conditions)
        if (condition.matches(snapshot, calendar)) matched.push_back(condition);
    if (matchAll && matched.size() < conditions.size()) return {};
    return matched;
}

nlohmann::json ProfileRule::toJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const ProfileCondition& condition : conditions) list.push_back(condition.toJson());
    return nlohmann::json{{"id", id},
                          {"name", name},
                          {"enabled", enabled},
                          {"priority", priority},
                          {"matchAll", matchAll},
                          {"conditions", std::move(list)},
                          {"profileID", profileID}};
}

ProfileRule ProfileRule::fromJson(const nlohmann::json& json) {
    using namespace ProfileJson;
    if (!json.is_object()) throw ProfileDecodingError("Expected a rule object.");
    ProfileRule rule;
    rule.id = string(required(json, "id"), "id");
    rule.name = string(required(json, "name"), "name");
    rule.enabled = boolean(required(json, "enabled"), "enabled");
    rule.priority = integer(required(json, "priority"), "priority");
    rule.matchAll = boolean(required(json, "matchAll"), "matchAll");
    const nlohmann::json& conditions = required(json, "conditions");
    if (!conditions.is_array()) throw ProfileDecodingError("Expected a list under \"conditions\".");
    for (const nlohmann::json& condition : conditions) rule.conditions.push_back(ProfileCondition::fromJson(condition));
    rule.profileID = string(required(json, "profileID"), "profileID");
    return rule;
}
