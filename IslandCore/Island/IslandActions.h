#pragma once

// What the island's views can ask of the island controller: the five
// callbacks the root view hands its interactions to. The controller fills
// them in at start-up; an empty callback does nothing.

#include <functional>
#include <string>

struct IslandActions {
    // A click on the island's content that no control took.
    std::function<void()> click;
    // A section chosen in the tab row.
    std::function<void(const std::string& sectionID)> select;
    std::function<void()> togglePin;
    std::function<void()> showProfiles;
    std::function<void()> openSettings;
};
