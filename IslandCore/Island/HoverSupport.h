#pragma once

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/HoverAction.h"
#include "IslandCore/Island/HoverPending.h"
#include "IslandCore/Island/IslandPresentation.h"

#include <optional>

// Where the island's hover area is and what one pointer sample means for the
// controller's single hover timer.
namespace HoverSupport {

// The hover rectangle of a silhouette given in screen coordinates (origin at
// the bottom left, y up). It always reaches up to screenTop + 1, so the strip
// between the island and the top of the screen counts as the island. The
// null rectangle while hidden.
Rect activeRegion(const Rect& silhouette, IslandPresentation presentation, double screenTop, double slop);

HoverAction action(bool isInside, IslandPresentation presentation, std::optional<HoverPending> pending, bool isPinned);

}  // namespace HoverSupport
