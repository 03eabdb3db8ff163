#pragma once

// The callbacks through which the island's views drive the island
// controller: the root view's five, and the satellite overlay's three. Each
// holds the controller weakly and does nothing once it is gone.

#include "IslandCore/Foundation/Geometry.h"

#include <functional>
#include <string>

struct IslandActions {
    // A click on the island content that no control took.
    std::function<void()> click;
    // A section chosen in the tab row.
    std::function<void(const std::string& section)> select;
    // The pin button.
    std::function<void()> togglePin;
    // The profile button.
    std::function<void()> showProfiles;
    // The settings button.
    std::function<void()> openSettings;
};

// Points are in the overlay's coordinates (origin at the panel's top left, y down).
struct SatelliteActions {
    std::function<void(const std::string& section)> select;
    std::function<void(const std::string& section, Point location)> dragMoved;
    std::function<void(const std::string& section, Point location)> dropped;
};
