#include "Services/Utilities/AccessoryService.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/PowerDevices.h"
#include "Platform/SessionEvents.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "Services/Utilities/UtilityTints.h"
#include "Settings/SettingsStore.h"

#include <algorithm>
#include <cerrno>

AccessoryService::AccessoryService(MainQueue& mainQueue, SettingsStore& settings, LiveActivityCenter& activities,
                                   PowerDevices& devices, SessionEvents& session)
    : mainQueue_(&mainQueue), settings_(&settings), activities_(&activities), devices_(&devices), session_(&session) {}

AccessoryService::~AccessoryService() {
    alive_.expire();
    pending_.cancel();
}

void AccessoryService::start() {
    if (!mainQueue_ || started_) return;
    started_ = true;
    if (devices_->watch())
        triggers_.push_back(devices_->devicesChanged().sink([this](std::monostate) { scheduleRead(2); }));
    triggers_.push_back(session_->sleepChanges().sink([this](bool sleeping) {
        if (!sleeping) scheduleRead(5);
    }));
    scheduleRead(3);
}

void AccessoryService::scheduleRead(double delay) {
    if (!mainQueue_) return;
    pending_.cancel();
    pending_ = mainQueue_->postAfter(delay, [this, alive = alive_.guard()] {
        if (alive) read();
    });
}

void AccessoryService::read() {
    auto result = devices_->read();
    if (!result.devices) {
        // The accessories seen last stay as they were. A session without a
        // system bus is not a fault: like the other services it says so at
        // info level.
        const bool noBus = result.error == -ENOENT || result.error == -ECONNREFUSED;
        Log::app().log(noBus ? LogLevel::info : LogLevel::error, "accessories: UPower failed (%d)",
                       {LogArgument(static_cast<int64_t>(result.error))});
        return;
    }
    auto parsed = AccessorySupport::accessories(*result.devices);
    if (knownConnected_) {
        for (const auto& accessory : parsed) {
            if (!accessory.connected || knownConnected_->count(accessory.key())) continue;
            // A new accessory is often reported before its level: wait for it a little.
            if (accessory.battery.isEmpty() && retries_ < 2) {
                ++retries_;
                scheduleRead(3);
                return;
            }
            break;
        }
    }
    retries_ = 0;
    accessories_ = std::move(parsed);
    std::set<std::string> connected;
    for (const auto& accessory : accessories_)
        if (accessory.connected) connected.insert(accessory.key());
    knownConnected_ = std::move(connected);
    for (const auto& event : tracker_.update(accessories_, settings_->batteryLowThreshold.value())) {
        if (event.kind == AccessoryEvent::Kind::low) {
            if (settings_->accessoryLowAlerts.value()) show(event.accessory, true);
        } else if (settings_->accessoryConnectActivity.value() && !event.accessory.battery.isEmpty()) {
            show(event.accessory, false);
        }
    }
    schedulePeriodic();
}

void AccessoryService::schedulePeriodic() {
    const bool matters = settings_->accessoryLowAlerts.value() &&
                         std::any_of(accessories_.begin(), accessories_.end(),
                                     [](const Accessory& a) { return a.connected && a.battery.lowest().has_value(); });
    if (!matters) {
        periodic_.cancel();
        return;
    }
    if (periodic_.isActive()) return;
    periodic_ = mainQueue_->scheduleRepeating(600, 60, [this] { scheduleRead(0); });
}

void AccessoryService::show(const Accessory& accessory, bool low) {
    const auto level = accessory.battery.lowest();
    WingTint tint;
    if (low)
        tint = level && *level <= 10 ? UtilityTints::red : UtilityTints::orange;
    else
        tint =
            level.value_or(100) > settings_->batteryLowThreshold.value() ? UtilityTints::green : UtilityTints::orange;
    const std::string text = accessory.battery.summary();
    const std::string symbol = AccessorySupport::symbol(accessory);
    LiveActivity activity;
    activity.id = kWingID;
    activity.wingWidth = WingMetrics::wingWidth(text, 52, 140);
    activity.leading = [symbol, tint] { return WingContent::icon(symbol, tint); };
    activity.trailing = [text, tint] { return WingContent::text(text, tint); };
    activities_->post(std::move(activity), low ? ActivityPriority::alert : ActivityPriority::imminent,
                      low ? 10.0 : 6.0);
}
