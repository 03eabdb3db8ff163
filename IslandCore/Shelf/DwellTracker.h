#pragma once

// Fires once per continuous stay of the pointer inside a hot square, on the
// first observation at least `dwell` seconds after the stay began. An
// observation outside ends the stay. The caller passes the time in.

#include "IslandCore/Foundation/Date.h"

#include <optional>

struct DwellTracker {
    double dwell = 0;
    std::optional<Date> enteredAt;
    bool fired = false;

    explicit DwellTracker(double seconds) : dwell(seconds) {}

    // True exactly when this observation completes the dwell.
    bool update(bool inside, Date now);
    // Seconds the pointer must still stay inside (0 once due); none while
    // outside or after firing.
    std::optional<double> remaining(Date now) const;
};
