#pragma once

// What the island's views can ask of the island controller: the callbacks
// the root view hands its interactions and its compact row's needs to. The
// controller fills them in at start-up; an empty callback does nothing.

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
    // The room, in points, that the activity dots take beside the compact
    // right wing's content when that content cannot keep clear of them inside
    // the wing; 0 while they lie over the wing's corner (or are not shown).
    // Each wing of the compact outline is that much wider while it is not 0.
    std::function<void(double points)> dotsRoom;
};
