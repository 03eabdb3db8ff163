#include "Services/Utilities/BatteryService.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "Platform/PowerSources.h"
#include "Platform/SoundPlayer.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shell/AppResources.h"
#include "Services/Utilities/UtilityTints.h"
#include "Settings/SettingsStore.h"

#include <algorithm>
#include <string>

namespace {

constexpr double kWingWidth = 52;

struct Wing {
    std::string symbol;
    std::string text;
    WingTint tint;
    int64_t priority = 0;
    double autoDismiss = 0;
};

}  // namespace

BatteryService::BatteryService(SettingsStore& settings, LiveActivityCenter& activities, SoundPlayer& sounds,
                               PowerSources& sources)
    : settings_(&settings), activities_(&activities), sounds_(&sounds), sources_(&sources) {}

BatteryService& BatteryService::unavailable() {
    static BatteryService standIn;
    return standIn;
}

void BatteryService::start() {
    if (!sources_ || listening_) return;
    if (sources_->watch()) {
        listening_ = true;
        // The sources announce on the main queue; the subscription ends with the service.
        changes_ = sources_->changes().sink([this](std::monostate) { refresh(); });
    }
    refresh();
}

void BatteryService::refresh() {
    if (!sources_) return;
    reading.set(sources_->read());
    const auto& current = reading.value();
    if (!current) return;
    const int64_t low = settings_->batteryLowThreshold.value();
    tracker_.lowThreshold = low;
    tracker_.criticalThreshold = std::min<int64_t>(low, 10);
    if (auto event = tracker_.update(*current)) handle(*event);
}

void BatteryService::handle(const BatteryEvent& event) {
    const auto percent = [](int64_t p) { return std::to_string(p) + "%"; };
    Wing wing;
    bool critical = false;
    bool shown = false;
    if (const auto* low = std::get_if<BatteryEvent::Low>(&event.value)) {
        shown = settings_->batteryAlerts.value();
        wing = {"battery.25percent", percent(low->percent), UtilityTints::orange, ActivityPriority::imminent, 8};
    } else if (const auto* crit = std::get_if<BatteryEvent::Critical>(&event.value)) {
        shown = settings_->batteryAlerts.value();
        critical = true;
        wing = {"battery.0percent", percent(crit->percent), UtilityTints::red, ActivityPriority::alert, 8};
    } else if (const auto* plugged = std::get_if<BatteryEvent::PluggedIn>(&event.value)) {
        shown = settings_->batteryChargingActivity.value();
        wing = {"bolt.fill", percent(plugged->percent), UtilityTints::green, ActivityPriority::imminent, 4};
    } else {
        shown = settings_->batteryChargingActivity.value();
        wing = {"battery.100percent.bolt", AppResources::localized("Full"), UtilityTints::green,
                ActivityPriority::ambient, 4};
    }
    if (!shown) return;
    if (critical) sounds_->play(kCriticalSound);
    LiveActivity activity;
    activity.id = kWingID;
    activity.wingWidth = kWingWidth;
    activity.leading = [symbol = wing.symbol, tint = wing.tint] { return WingContent::icon(symbol, tint); };
    activity.trailing = [text = wing.text, tint = wing.tint] { return WingContent::text(text, tint); };
    activities_->post(std::move(activity), wing.priority, wing.autoDismiss);
}
