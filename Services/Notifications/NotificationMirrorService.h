#pragma once

// Mirrors other applications' notifications into the island. A stand-in
// until the notification mirror lands: refreshing only re-reads whether
// Korvid may read other applications (accessibility), which the first-run
// window asks for. The notification feature replaces this class.

#include "Platform/SharedInstance.h"
#include "Services/Permissions/Permissions.h"

class NotificationMirrorService : public SharedInstance<NotificationMirrorService> {
public:
    // Re-reads the accessibility trust into Permissions, then starts or stops
    // the mirror as its setting and the trust say. Safe to call repeatedly.
    void refresh() {
        if (Permissions* permissions = Permissions::installed()) permissions->refreshAccessibility();
    }

    static NotificationMirrorService& unavailable() {
        static NotificationMirrorService standIn;
        return standIn;
    }
};
