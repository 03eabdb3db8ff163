#pragma once

#include <optional>
#include <string>
#include <vector>

// What the island reads of a profile: its name and symbol, which sections it
// shows and in which order, and the section it opens on.
struct IslandProfile {
    std::string id;
    std::string name;
    // A symbol name.
    std::string symbol;
    // Section ids in the profile's order; none shows every section.
    std::optional<std::vector<std::string>> sections;
    std::optional<std::string> defaultSection;

    friend bool operator==(const IslandProfile&, const IslandProfile&) = default;
};
