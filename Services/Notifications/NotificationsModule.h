#pragma once

#include "Services/Island/FeatureModule.h"
#include "Services/Notifications/NotificationMirrorService.h"

// The notifications section: the mirrored notifications, newest first. Its
// activation and deactivation both re-evaluate the mirror.
class NotificationsModule final : public BasicFeatureModule {
public:
    NotificationsModule()
        : BasicFeatureModule({"notifications", "Notifications", "bell.fill", SectionSizeClass::large, false}) {}
    void setActive(bool) override { NotificationMirrorService::shared().refresh(); }
};
