#pragma once

// The utilities: the battery (UPower where the daemon runs, else the
// kernel's power supplies), accessory batteries, downloads, keep-awake and
// the weather, over this desktop's backends; started once the island runs.
// The home and system sections and the settings window show them through
// the references below.
//
//   UtilitiesFeature utilities({queue, settings, activities, sounds, session, shelf.service(),
//                               {windows, workspace, desktop}});

#include "App/Features/Feature.h"
#include "Platform/Linux/ModuleHttpClient.h"
#include "Platform/Linux/InotifyFolderWatcher.h"
#include "Platform/Linux/LogindIdleInhibitor.h"
#include "Platform/PowerDevices.h"
#include "Platform/PowerSources.h"
#include "Platform/Subject.h"
#include "Services/Utilities/AccessoryService.h"
#include "Services/Utilities/BatteryService.h"
#include "Services/Utilities/DownloadsService.h"
#include "Services/Utilities/KeepAwakeService.h"
#include "Services/Utilities/WeatherService.h"

#include <memory>

class DesktopActivity;
class LiveActivityCenter;
class MainQueue;
class SessionEvents;
class SettingsStore;
class ShelfService;
class SoundPlayer;
class WindowList;
class Workspace;

class UtilitiesFeature final : public Feature {
public:
    // What keep-awake reads of the desktop: the running applications.
    struct Desktop {
        WindowList& windows;
        Workspace& workspace;
        DesktopActivity& activity;
    };

    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        LiveActivityCenter& activities;
        SoundPlayer& sounds;
        SessionEvents& session;
        // Where the downloads' "Add to Shelf" puts the last finished file.
        ShelfService& shelf;
        Desktop desktop;
    };

    explicit UtilitiesFeature(Backends backends);
    ~UtilitiesFeature() override;
    UtilitiesFeature(const UtilitiesFeature&) = delete;
    UtilitiesFeature& operator=(const UtilitiesFeature&) = delete;

    void start() override;

    BatteryService& battery() { return *battery_; }
    AccessoryService& accessories() { return *accessories_; }
    DownloadsService& downloads() { return *downloads_; }
    KeepAwakeService& keepAwake() { return *keepAwake_; }
    WeatherService& weather() { return *weather_; }

private:
    std::unique_ptr<PowerSources> powerSources_;
    std::unique_ptr<PowerDevices> powerDevices_;
    // Outlives keepAwake_, whose last release it takes.
    LogindIdleInhibitor inhibitor_;
    std::unique_ptr<InotifyFolderWatcher> folderWatcher_;
    std::unique_ptr<ModuleHttpClient> http_;
    Subject<std::monostate> screensChanged_;
    std::unique_ptr<BatteryService> battery_;
    std::unique_ptr<AccessoryService> accessories_;
    std::unique_ptr<KeepAwakeService> keepAwake_;
    std::unique_ptr<DownloadsService> downloads_;
    std::unique_ptr<WeatherService> weather_;
};
