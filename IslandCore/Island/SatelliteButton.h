#pragma once

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/SatelliteSide.h"
#include "IslandCore/Island/SectionDescriptor.h"

#include <cstdint>

// One placed round section button beside or under the open island. Buttons
// that differ only in their centre are different, so a moved button is drawn
// again.
struct SatelliteButton {
    SectionDescriptor section;
    SatelliteSide side = SatelliteSide::under;
    // Position in the satellite order, from 0; the buttons appear staggered by it.
    int64_t index = 0;
    // Centre in the overlay's coordinates (origin top left, y down).
    Point center;

    const std::string& id() const { return section.id; }

    friend bool operator==(const SatelliteButton&, const SatelliteButton&) = default;
};
