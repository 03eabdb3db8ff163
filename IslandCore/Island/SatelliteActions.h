#pragma once

// What the satellite section buttons can ask of the island controller: a
// click selects a section; a drag reports every move and the drop. Points are
// in the overlay's coordinates (origin at the panel's top left, y down). The
// controller fills them in at start-up; an empty callback does nothing.

#include "IslandCore/Foundation/Geometry.h"

#include <functional>
#include <string>

struct SatelliteActions {
    std::function<void(const std::string& sectionID)> select;
    std::function<void(const std::string& sectionID, Point location)> dragMoved;
    std::function<void(const std::string& sectionID, Point location)> dropped;
};
