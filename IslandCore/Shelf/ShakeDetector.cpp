#include "IslandCore/Shelf/ShakeDetector.h"

#include <algorithm>
#include <cmath>

bool ShakeDetector::add(double x, Date time) {
    if (!extreme) {
        extreme = x;
        return false;
    }
    const double d = x - *extreme;
    if (direction == 0) {
        if (std::abs(d) >= minTravel) {
            direction = d > 0 ? 1 : -1;
            extreme = x;
        }
        return false;
    }
    if (d * direction > 0) {
        extreme = x;
    } else if (std::abs(d) >= minTravel) {
        direction = -direction;
        extreme = x;
        reversals.push_back(time);
    }
    std::erase_if(reversals, [&](Date r) { return time.secondsSince(r) > window; });
    if (static_cast<std::int64_t>(reversals.size()) >= reversalsNeeded) {
        reset();
        return true;
    }
    return false;
}

void ShakeDetector::reset() {
    direction = 0;
    extreme.reset();
    reversals.clear();
}
