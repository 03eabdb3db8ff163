#pragma once

#include "Services/Island/FeatureModule.h"
#include "Services/Notifications/NotificationMirrorService.h"

// The notifications section: the mirrored notifications, newest first. Its
// activation and deactivation both re-evaluate the mirror; the standard
// module (made without it) has nothing to re-evaluate.
class NotificationsModule final : public BasicFeatureModule {
public:
    explicit NotificationsModule(NotificationMirrorService* mirror = nullptr)
        : BasicFeatureModule({"notifications", "Notifications", "bell.fill", SectionSizeClass::large, false}),
          mirror_(mirror) {}
    void setActive(bool) override {
        if (mirror_) mirror_->refresh();
    }

private:
    NotificationMirrorService* mirror_;
};
