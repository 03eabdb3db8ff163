#pragma once

// A switching rule: when its conditions hold (all of them, or any one), it
// asks for its profile; the enabled rule of highest priority wins.
//
// Stored form: {"id":"builtin.coding","name":"Coding","enabled":true,
// "priority":10,"matchAll":false,"conditions":[{"categoryFrontmost":{"_0":"ides"}}],
// "profileID":"coding"}; every member is required.

#include "IslandCore/Foundation/Calendar.h"
#include "IslandCore/Profiles/ContextSnapshot.h"
#include "IslandCore/Profiles/ProfileCondition.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

struct ProfileRule {
    std::string id;
    std::string name;
    bool enabled = true;
    int64_t priority = 0;
    bool matchAll = false;
    std::vector<ProfileCondition> conditions;
    std::string profileID;

    // The conditions that make the rule hold, in the rule's order; empty when
    // it does not hold (disabled, no conditions, or an all-of rule with a
    // condition that fails).
    std::vector<ProfileCondition> matchedConditions(const ContextSnapshot& snapshot, const Calendar& calendar) const;

    nlohmann::json toJson() const;
    // Throws ProfileDecodingError.
    static ProfileRule fromJson(const nlohmann::json& json);

    friend bool operator==(const ProfileRule&, const ProfileRule&) = default;
};
