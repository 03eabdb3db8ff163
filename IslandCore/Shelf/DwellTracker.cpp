#include "IslandCore/Shelf/DwellTracker.h"

bool DwellTracker::update(bool inside, Date now) {
    if (!inside) {
        enteredAt.reset();
        fired = false;
        return false;
    }
    if (!enteredAt) enteredAt = now;
    if (fired) return false;
    if (now.secondsSince(*enteredAt) >= dwell) {
        fired = true;
        return true;
    }
    return false;
}

std::optional<double> DwellTracker::remaining(Date now) const {
    if (!enteredAt || fired) return std::nullopt;
    const double left = dwell - now.secondsSince(*enteredAt);
    return left > 0 ? left : 0.0;
}
