#pragma once

// The user's profiles and rules as one stored value: profiles.json and the
// export and import files, {"profiles":[...],"rules":[...]}. Both members
// are required; one element that does not decode rejects the whole set.

#include "IslandCore/Profiles/IslandProfile.h"
#include "IslandCore/Profiles/ProfileRule.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

struct ProfileSet {
    std::vector<IslandProfile> profiles;
    std::vector<ProfileRule> rules;

    nlohmann::json toJson() const;
    // Throws ProfileDecodingError.
    static ProfileSet fromJson(const nlohmann::json& json);
    // Parses and decodes a file's text; throws ProfileDecodingError (also for
    // text that is not JSON).
    static ProfileSet decode(std::string_view text);

    // Appends each built-in profile whose id no profile carries, in built-in
    // order; rules are left as they are.
    void completeBuiltIns();

    friend bool operator==(const ProfileSet&, const ProfileSet&) = default;
};
