#include "IslandCore/Profiles/ProfileSet.h"

#include "IslandCore/Profiles/ProfileCondition.h"
#include "IslandCore/Profiles/ProfileJson.h"
#include "IslandCore/Profiles/ProfileSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>

nlohmann::json ProfileSet::toJson() const {
    nlohmann::json profileList = nlohmann::json::array();
    for (const IslandProfile& profile : profiles) profileList.push_back(profile.toJson());
    nlohmann::json ruleList = nlohmann::json::array();
    for (const ProfileRule& rule : rules) ruleList.push_back(rule.toJson());
    return nlohmann::json{{"profiles", std::move(profileList)}, {"rules", std::move(ruleList)}};
}

ProfileSet ProfileSet::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw ProfileDecodingError("Expected an object with profiles and rules.");
    const nlohmann::json& profileList = ProfileJson::required(json, "profiles");
    const nlohmann::json& ruleList = ProfileJson::required(json, "rules");
    if (!profileList.is_array()) throw ProfileDecodingError("Expected a list under \"profiles\".");
    if (!ruleList.is_array()) throw ProfileDecodingError("Expected a list under \"rules\".");
    ProfileSet set;
    for (const nlohmann::json& profile : profileList) set.profiles.push_back(IslandProfile::fromJson(profile));
    for (const nlohmann::json& rule : ruleList) set.rules.push_back(ProfileRule::fromJson(rule));
    return set;
}

ProfileSet ProfileSet::decode(std::string_view text) {
    nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) throw ProfileDecodingError("The data is not valid JSON.");
    return fromJson(json);
}

void ProfileSet::completeBuiltIns() {
    for (const IslandProfile& builtIn : ProfileSupport::builtInProfiles()) {
        const bool present =
            std::any_of(profiles.begin(), profiles.end(), [&](const IslandProfile& p) { return p.id == builtIn.id; });
        if (!present) profiles.push_back(builtIn);
    }
}
