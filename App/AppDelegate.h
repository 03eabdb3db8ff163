#pragma once

// The root of the Korvid process once the toolkit runs: at launch it starts
// drag tracking, has the services that follow their settings only when told
// read them, makes and starts the island, shows the first-run window to a
// new user, starts the updater, installs the global hot keys and shows the
// tray item while the user wants it; at termination it stops the island.
// The features start after it (Feature::start). Main thread only.

#include "App/AppEnvironment.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"

#include <memory>

class AppDelegate {
public:
    explicit AppDelegate(AppEnvironment& environment);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    AppEnvironment::Island* island() const { return island_.get(); }
    bool hasStatusItem() const { return statusItem_ != nullptr; }

private:
    void installHotKeys(SettingsStore& settings, AppEnvironment::Island& island);
    void updateStatusItem(bool show);

    AppEnvironment& environment_;
    std::unique_ptr<AppEnvironment::Island> island_;
    std::unique_ptr<AppEnvironment::StatusItem> statusItem_;
    Cancellables cancellables_;
    // Whether the delegate lives, as its callbacks see it; expired first when it goes.
    AliveToken alive_;
};
