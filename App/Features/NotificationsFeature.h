#pragma once

// The notifications section: other applications' notifications on the
// session bus, mirrored while the "NotificationMirror" setting is on and the
// accessibility trust is there.
//
//   NotificationsFeature notifications({mainQueue, settings, liveActivities, workspace, permissions});

#include "App/Features/Feature.h"
#include "Platform/Linux/SessionNotificationBus.h"
#include "Services/Notifications/NotificationMirrorService.h"

class LiveActivityCenter;
class MainQueue;
class Permissions;
class SettingsStore;
class Workspace;

class NotificationsFeature final : public Feature {
public:
    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        LiveActivityCenter& activities;
        Workspace& workspace;
        Permissions& permissions;  // read again at each refresh of the mirror
    };

    explicit NotificationsFeature(Backends backends);

    FeatureRegistry::ModuleRef module() override;
    void registerViews(FeatureRegistry& registry) override;

    NotificationMirrorService& mirror() { return mirror_; }

private:
    SessionNotificationBus bus_;
    NotificationMirrorService mirror_;
};
