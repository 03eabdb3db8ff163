#include "IslandCore/Notifications/NotificationDeduper.h"

std::vector<MirroredNotification> NotificationDeduper::fresh(const std::vector<MirroredNotification>& notifications,
                                                             Date now) {
    for (auto it = seen.begin(); it != seen.end();) {
        if (!(now.secondsSince(it->second) < window))
            it = seen.erase(it);
        else
            ++it;
    }
    std::vector<MirroredNotification> result;
    for (const MirroredNotification& n : notifications)
        if (!seen.contains(n.id)) result.push_back(n);
    for (const MirroredNotification& n : notifications) seen[n.id] = now;
    return result;
}
