#pragma once

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/Geometry.h"

#include <optional>
#include <vector>

// Keeps an old hover area alive for a short time after the island changed
// shape, so a pointer inside the old shape is not taken to have left. A hold
// ends at the first sample after it expires, inside the current footprint,
// or outside every held rectangle.
struct StickyHoverRegion {
    std::vector<Rect> areas;  // screen coordinates; empty when nothing is held
    std::optional<Date> expiresAt;

    bool isHolding() const { return !areas.empty(); }

    // Holds the rectangles that are neither null nor empty until the given time.
    void hold(const std::vector<Rect>& rects, Date until);
    void clear();

    // Whether the pointer counts as inside the island.
    bool update(Point mouse, bool insideCurrent, Date now);

    friend bool operator==(const StickyHoverRegion&, const StickyHoverRegion&) = default;
};
