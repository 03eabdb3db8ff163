#pragma once

// The utilities of the running application: the battery (UPower where the
// daemon runs, else the kernel's power supplies), accessory batteries,
// downloads, keep-awake and the weather, each installed as its shared
// service and started. Made once by main() after the live-activity centre.

#include "Platform/Linux/CurlHttpClient.h"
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
class SettingsStore;
class WindowList;
class Workspace;

class UtilitiesStartup {
public:
    // What keep-awake reads of the desktop: the running applications.
    struct Desktop {
        WindowList& windows;
        Workspace& workspace;
        DesktopActivity& activity;
    };

    UtilitiesStartup(MainQueue& queue, SettingsStore& settings, LiveActivityCenter& activities, Desktop desktop);
    ~UtilitiesStartup();
    UtilitiesStartup(const UtilitiesStartup&) = delete;
    UtilitiesStartup& operator=(const UtilitiesStartup&) = delete;

private:
    std::unique_ptr<PowerSources> powerSources_;
    std::unique_ptr<PowerDevices> powerDevices_;
    LogindIdleInhibitor inhibitor_;
    std::unique_ptr<InotifyFolderWatcher> folderWatcher_;
    std::unique_ptr<CurlHttpClient> http_;
    Subject<std::monostate> screensChanged_;
    std::unique_ptr<BatteryService> battery_;
    std::unique_ptr<ScopedShared<BatteryService>> batteryShared_;
    std::unique_ptr<AccessoryService> accessories_;
    std::unique_ptr<ScopedShared<AccessoryService>> accessoriesShared_;
    std::unique_ptr<KeepAwakeService> keepAwake_;
    std::unique_ptr<ScopedShared<KeepAwakeService>> keepAwakeShared_;
    std::unique_ptr<DownloadsService> downloads_;
    std::unique_ptr<ScopedShared<DownloadsService>> downloadsShared_;
    std::unique_ptr<WeatherService> weather_;
    std::unique_ptr<ScopedShared<WeatherService>> weatherShared_;
};
