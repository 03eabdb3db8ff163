#pragma once

// The internal battery's level and power source, read each time the system
// announces a power change (never polled), and the alert wings that changes
// raise: low, critical (with a sound), plugged in and full. Main queue only.
//
//   BatteryService battery(settings, activities, sounds, powerSources);
//   battery.start();
//   battery.reading.value();

#include "IslandCore/Utilities/BatteryAlertTracker.h"
#include "IslandCore/Utilities/BatteryReading.h"
#include "Platform/Cancellable.h"
#include "Platform/Published.h"

#include <optional>

class LiveActivityCenter;
class PowerSources;
class SettingsStore;
class SoundPlayer;

class BatteryService {
public:
    static constexpr const char* kWingID = "battery";
    static constexpr const char* kCriticalSound = "Funk";

    BatteryService(SettingsStore& settings, LiveActivityCenter& activities, SoundPlayer& sounds, PowerSources& sources);
    BatteryService(const BatteryService&) = delete;
    BatteryService& operator=(const BatteryService&) = delete;

    // Absent until the first successful read and whenever a read finds no
    // internal battery. Every assignment is announced.
    Published<std::optional<BatteryReading>> reading;

    // Starts listening for power changes and takes a first reading. Once
    // listening, later calls do nothing; while it failed, each call tries again.
    void start();
    // Reads now, publishes the reading and raises the alert it causes.
    void refresh();

    const BatteryAlertTracker& tracker() const { return tracker_; }

    // A stand-in for views made without a battery (tests, previews): never
    // reads, `reading` stays absent.
    static BatteryService& unavailable();

private:
    BatteryService() = default;
    void handle(const BatteryEvent& event);

    SettingsStore* settings_ = nullptr;
    LiveActivityCenter* activities_ = nullptr;
    SoundPlayer* sounds_ = nullptr;
    PowerSources* sources_ = nullptr;
    BatteryAlertTracker tracker_{20, 10};
    bool listening_ = false;
    Cancellable changes_;
};
