#pragma once

// Watches the batteries of Bluetooth accessories through the power daemon:
// reads its devices a little after anything suggests the set changed (a
// device added or removed, the machine waking) and every ten minutes while
// low alerts matter, and shows a wing when an accessory connects or its level
// falls low. Main queue only.

#include "IslandCore/Utilities/AccessorySupport.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/WorkItem.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class LiveActivityCenter;
class MainQueue;
class PowerDevices;
class SessionEvents;
class SettingsStore;

class AccessoryService {
public:
    static constexpr const char* kWingID = "accessory";

    AccessoryService(MainQueue& mainQueue, SettingsStore& settings, LiveActivityCenter& activities,
                     PowerDevices& devices, SessionEvents& session);
    ~AccessoryService();
    AccessoryService(const AccessoryService&) = delete;
    AccessoryService& operator=(const AccessoryService&) = delete;

    // Installs the triggers and reads after 3 s; later calls do nothing.
    void start();
    // Replaces any scheduled read by one `delay` seconds from now.
    void scheduleRead(double delay);

    const std::vector<Accessory>& accessories() const { return accessories_; }
    bool hasPeriodicRead() const { return periodic_.isActive(); }

private:
    void read();
    void schedulePeriodic();
    void show(const Accessory& accessory, bool low);

    MainQueue* mainQueue_ = nullptr;
    SettingsStore* settings_ = nullptr;
    LiveActivityCenter* activities_ = nullptr;
    PowerDevices* devices_ = nullptr;
    SessionEvents* session_ = nullptr;
    std::vector<Accessory> accessories_;
    AccessoryAlertTracker tracker_;
    std::optional<std::set<std::string>> knownConnected_;
    WorkItem pending_;
    Cancellable periodic_;
    std::vector<Cancellable> triggers_;
    int retries_ = 0;
    bool started_ = false;
    // Expired at destruction: a read still scheduled finds the service gone.
    AliveToken alive_;
};
