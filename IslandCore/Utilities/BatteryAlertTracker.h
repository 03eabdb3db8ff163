#pragma once

// Turns successive battery readings into alerts: low and critical at most
// once per period on battery, plugged in on every battery-to-power change
// between two readings, full at most once per period on power.
//
//   BatteryAlertTracker tracker(20, 10);
//   if (auto event = tracker.update(reading)) show(*event);

#include "IslandCore/Utilities/BatteryReading.h"

#include <cstdint>
#include <optional>
#include <variant>

struct BatteryEvent {
    struct Low {
        int64_t percent = 0;
        friend bool operator==(const Low&, const Low&) = default;
    };
    struct Critical {
        int64_t percent = 0;
        friend bool operator==(const Critical&, const Critical&) = default;
    };
    struct PluggedIn {
        int64_t percent = 0;
        friend bool operator==(const PluggedIn&, const PluggedIn&) = default;
    };
    struct Full {
        friend bool operator==(const Full&, const Full&) = default;
    };

    std::variant<Low, Critical, PluggedIn, Full> value;

    static BatteryEvent low(int64_t percent) { return {Low{percent}}; }
    static BatteryEvent critical(int64_t percent) { return {Critical{percent}}; }
    static BatteryEvent pluggedIn(int64_t percent) { return {PluggedIn{percent}}; }
    static BatteryEvent full() { return {Full{}}; }

    friend bool operator==(const BatteryEvent&, const BatteryEvent&) = default;
};

struct BatteryAlertTracker {
    int64_t lowThreshold = 20;
    int64_t criticalThreshold = 10;
    bool firedLow = false;
    bool firedCritical = false;
    bool firedFull = false;
    std::optional<BatteryReading> last;

    BatteryAlertTracker() = default;
    BatteryAlertTracker(int64_t low, int64_t critical) : lowThreshold(low), criticalThreshold(critical) {}

    // Advances the state by one reading; the alert it raises, if any.
    std::optional<BatteryEvent> update(const BatteryReading& reading);

    friend bool operator==(const BatteryAlertTracker&, const BatteryAlertTracker&) = default;
};
