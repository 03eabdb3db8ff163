#pragma once

// Recognises a drag shaken from side to side from its horizontal positions:
// a first sweep of `minTravel` points sets a direction, and every turn back
// by at least `minTravel` from the farthest point is a reversal. When
// `reversalsNeeded` reversals fall within `window` seconds of the current
// sample, that sample completes a shake and the detector starts over.

#include "IslandCore/Foundation/Date.h"

#include <cstdint>
#include <optional>
#include <vector>

struct ShakeDetector {
    double minTravel = 0;
    double window = 0;
    std::int64_t reversalsNeeded = 0;
    int direction = 0;  // 0 before the first sweep, +1 rightward, -1 leftward
    std::optional<double> extreme;
    std::vector<Date> reversals;  // oldest first

    ShakeDetector(double travel, double windowSeconds, std::int64_t reversalCount)
        : minTravel(travel), window(windowSeconds), reversalsNeeded(reversalCount) {}

    // True exactly when this sample completes a shake.
    bool add(double x, Date time);
    // Forgets direction, extreme and reversals; the thresholds stay.
    void reset();
};
