#pragma once

// Remembers which banners were seen lately, so a banner found by several
// scans is mirrored once, and again only after it was absent for `window`.

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Notifications/MirroredNotification.h"

#include <map>
#include <string>
#include <vector>

struct NotificationDeduper {
    explicit NotificationDeduper(double windowSeconds) : window(windowSeconds) {}

    // Forgets ids not seen for `window` seconds, answers the notifications
    // whose id is not remembered (in order; two of the same id in one call
    // are both new) and records `now` for every id given.
    std::vector<MirroredNotification> fresh(const std::vector<MirroredNotification>& notifications, Date now);

    std::map<std::string, Date> seen;
    double window;
};
