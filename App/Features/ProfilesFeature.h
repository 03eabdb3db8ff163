#pragma once

// Profiles: the context sampler over the X11 active window, the sound
// server's default source, the cameras in /proc, the screens, the battery
// and the agenda; and the profile service over profiles.json in the support
// folder, which the island starts. Registers the settings window's
// "Profiles" page.
//
//   ProfilesFeature profiles({queue, settings, activities, desktop, workspace, audio, screens, battery, calendar});

#include "App/Features/Feature.h"
#include "Platform/Linux/ProcCameraActivity.h"
#include "Platform/Qt/QtFileChooser.h"
#include "Platform/Qt/QtOpenPanel.h"
#include "Services/Profiles/ContextService.h"
#include "Services/Profiles/ProfileService.h"

#include <memory>

class AudioHardware;
class BatteryService;
class CalendarService;
class DesktopActivity;
class LiveActivityCenter;
class MainQueue;
class Screens;
class SettingsStore;
class Workspace;

class ProfilesFeature final : public Feature {
public:
    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        LiveActivityCenter& activities;
        DesktopActivity& desktop;
        Workspace& workspace;
        AudioHardware& audio;
        Screens& screens;
        BatteryService& battery;
        CalendarService& calendar;
    };

    explicit ProfilesFeature(Backends backends);
    ~ProfilesFeature() override;
    ProfilesFeature(const ProfilesFeature&) = delete;
    ProfilesFeature& operator=(const ProfilesFeature&) = delete;

    void registerViews(FeatureRegistry& registry) override;

    ContextService& context() { return *context_; }
    ProfileService& profiles() { return *profiles_; }

private:
    MainQueue& queue_;
    SettingsStore& settings_;
    Workspace& workspace_;
    ProcCameraActivity cameras_;
    QtFileChooser files_;
    // The rule editor's application picker.
    QtOpenPanel openPanel_;
    std::unique_ptr<ContextService> context_;
    std::unique_ptr<ProfileService> profiles_;
};
