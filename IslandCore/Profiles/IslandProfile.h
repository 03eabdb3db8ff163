#pragma once

// An island profile: its name and symbol, which sections it shows and in
// which order, the section it opens on, and the wings it holds back while it
// is active.
//
// Stored form: {"id":"media","name":"Media","symbol":"play.rectangle",
// "sections":["music","audio","home"],"defaultSection":"music",
// "suppressedActivities":["downloads","ai"]}; "sections" and
// "defaultSection" are left out when absent.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

struct IslandProfile {
    std::string id;
    std::string name;
    // A symbol name.
    std::string symbol;
    // Section ids in the profile's order; none shows the user's own sections.
    std::optional<std::vector<std::string>> sections;
    std::optional<std::string> defaultSection;
    // Live-activity ids, or id prefixes, held back while the profile is active.
    std::vector<std::string> suppressedActivities;

    // Whether an entry equals the activity id, or the id begins with an entry
    // followed by "." ("downloads" holds back "downloads.42", not "downloadsX").
    bool suppresses(const std::string& activityID) const;

    nlohmann::json toJson() const;
    // Throws ProfileDecodingError.
    static IslandProfile fromJson(const nlohmann::json& json);

    friend bool operator==(const IslandProfile&, const IslandProfile&) = default;
};
