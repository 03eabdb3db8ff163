#pragma once

// The calendar section: the calendars of Evolution Data Server, loaded while
// the section is enabled, in the user's time zone. The server's client
// libraries are opened, and its client made, only when the calendars are
// first read: a few seconds after start while the section is enabled, or
// when access is asked for; never while the section is off. The permissions
// answer and ask for the calendars through this service while the feature
// lives.
//
//   CalendarFeature calendar({mainQueue, settings, liveActivities, workspace, permissions});

#include "App/Features/Feature.h"
#include "Platform/Linux/ModuleCalendarStore.h"
#include "Services/Calendar/CalendarService.h"

class LiveActivityCenter;
class MainQueue;
class Permissions;
class SettingsStore;
class Workspace;

class CalendarFeature final : public Feature {
public:
    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        LiveActivityCenter& activities;
        Workspace& workspace;
        Permissions& permissions;
    };

    explicit CalendarFeature(Backends backends);
    ~CalendarFeature() override;
    CalendarFeature(const CalendarFeature&) = delete;
    CalendarFeature& operator=(const CalendarFeature&) = delete;

    FeatureRegistry::ModuleRef module() override;
    void registerViews(FeatureRegistry& registry) override;

    CalendarService& calendar() { return calendar_; }

private:
    Workspace& workspace_;
    Permissions& permissions_;
    ModuleCalendarStore store_;
    CalendarService calendar_;
};
