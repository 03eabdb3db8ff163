#pragma once

// The colour chosen for each trim style, kept as a map from the style's raw
// value to the colour's raw value ("IslandTrimColors").

#include "IslandCore/Island/IslandTrimStyle.h"
#include "IslandCore/Island/TrimColor.h"

#include <map>
#include <string>

namespace TrimColorChoice {

using Choices = std::map<std::string, std::string>;

// The colour stored for `style`; `standard` when none or an unknown one is stored.
TrimColor colour(const Choices& choices, IslandTrimStyle style);
// `choices` with the entry of `style` set to `colour` (other styles' entries
// stay; choosing `standard` stores "standard" rather than removing the entry).
Choices choosing(Choices choices, IslandTrimStyle style, TrimColor colour);

}  // namespace TrimColorChoice
