#pragma once

#include "IslandCore/Island/SatelliteSide.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Reordering of section buttons: order lists of section identifiers and side
// maps (an identifier without an entry counts as under).
namespace SatelliteReorder {

using SideMap = std::map<std::string, SatelliteSide>;

// Takes the identifier out of the order, gives it the target side, and puts
// it before `before` when that is listed; otherwise after the last
// identifier on the target side; otherwise at the end.
std::pair<std::vector<std::string>, SideMap> move(const std::string& id, const std::vector<std::string>& order,
                                                  const SideMap& sides, SatelliteSide target,
                                                  const std::optional<std::string>& before);

// The full order with the positions held by visible identifiers refilled, in
// turn, from the visible order; every other entry keeps its position.
std::vector<std::string> merge(const std::vector<std::string>& visibleOrder, const std::vector<std::string>& fullOrder);

// Swaps the identifier with the element delta places away (clamped to the ends).
std::vector<std::string> step(const std::string& id, const std::vector<std::string>& order, int64_t delta);

}  // namespace SatelliteReorder
