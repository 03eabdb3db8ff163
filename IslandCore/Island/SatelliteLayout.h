#pragma once

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/SatelliteSide.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Places the round section buttons ("satellites") in a column left of the
// island, a column right of it, or in rows under it.
//
// Works in the island window's space with the origin at the top left and y
// growing downward: island.minY() is the island's top edge.
struct SatelliteLayout {
    struct Placed {
        SatelliteSide side = SatelliteSide::under;
        Point center;

        friend bool operator==(const Placed&, const Placed&) = default;
    };

    double size = 24;  // diameter of one satellite
    double gap = 8;  // island edge to the nearest satellite edge
    double spacing = 6;  // between neighbouring satellites
    double edgeInset = 16;  // inset of the rows under the island from its side edges
    int64_t maxRows = 2;  // rows under the island the reserved height allows for

    // Width to reserve beside the island for one column.
    double reserveWidth() const { return gap + size + 6; }
    // Height to reserve below the island.
    double reserveHeight() const {
        return gap + size * static_cast<double>(maxRows) + spacing * static_cast<double>(maxRows - 1) + 4;
    }
    // How many satellites fit in one side column (at least 0).
    int64_t columnCapacity(const Rect& island, double topOffset) const;

    // One placement per side, in the same order. Side-column buttons beyond
    // the column's capacity go under the island; rows under the island are
    // centred and not limited in number.
    std::vector<Placed> place(const std::vector<SatelliteSide>& sides, const Rect& island, double topOffset) const;

    // One hover rectangle per side that has satellites, in the order left,
    // under, right; each overlaps the island so the pointer can travel to a
    // satellite without leaving the hover region.
    std::vector<Rect> hoverAreas(const std::vector<Placed>& placed, const Rect& island) const;

    // The chosen side of each identifier, under when it has none.
    static std::vector<SatelliteSide> sides(const std::vector<std::string>& ids,
                                            const std::map<std::string, SatelliteSide>& choices);

    friend bool operator==(const SatelliteLayout&, const SatelliteLayout&) = default;
};
