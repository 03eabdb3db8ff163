#pragma once

// Profiles in the running application: the context sampler over the X11
// active window, the sound server's default source, the cameras in /proc,
// the screens, the battery and the agenda; and the profile service over
// profiles.json in the support folder, installed as ProfileService::shared().
// The island starts it; the settings window's "Profiles" page is registered
// here. Made once by main() after the utilities and the feature registry.

#include "Platform/Linux/ProcCameraActivity.h"
#include "Platform/Qt/QtFileChooser.h"
#include "Platform/Qt/QtOpenPanel.h"
#include "Platform/SharedInstance.h"
#include "Services/Profiles/ContextService.h"
#include "Services/Profiles/ProfileService.h"

#include <memory>

class AudioHardware;
class DesktopActivity;
class LiveActivityCenter;
class MainQueue;
class Screens;
class SettingsStore;
class Workspace;

class ProfilesStartup {
public:
    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        LiveActivityCenter& activities;
        DesktopActivity& desktop;
        Workspace& workspace;
        AudioHardware& audio;
        Screens& screens;
    };

    explicit ProfilesStartup(Backends backends);
    ~ProfilesStartup();
    ProfilesStartup(const ProfilesStartup&) = delete;
    ProfilesStartup& operator=(const ProfilesStartup&) = delete;

    ContextService& context() { return *context_; }

private:
    ProcCameraActivity cameras_;
    QtFileChooser files_;
    // The rule editor's application picker.
    QtOpenPanel openPanel_;
    std::unique_ptr<ContextService> context_;
    std::unique_ptr<ProfileService> profiles_;
    std::unique_ptr<ScopedShared<ProfileService>> profilesShared_;
};
