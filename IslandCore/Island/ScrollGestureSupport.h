#pragma once

#include "IslandCore/Island/IslandPresentation.h"

namespace ScrollGestureSupport {

// Whether a swipe that starts yFromTop below the top of the island window
// drives the island: always on a compact island, never on a hidden one, and
// on an open island only within the header band at its top.
bool isIslandGesture(IslandPresentation presentation, double yFromTop, double headerHeight);

}  // namespace ScrollGestureSupport
