#include "App/Features/NotificationsFeature.h"

#include "Features/Notifications/NotificationViews.h"
#include "Services/Notifications/NotificationsModule.h"

NotificationsFeature::NotificationsFeature(Backends backends)
    : mirror_(
          {bus_, backends.queue, backends.settings, backends.activities, backends.workspace, &backends.permissions}) {}

FeatureRegistry::ModuleRef NotificationsFeature::module() { return std::make_shared<NotificationsModule>(&mirror_); }

void NotificationsFeature::registerViews(FeatureRegistry& registry) {
    NotificationViews::registerViews(registry, mirror_);
}
