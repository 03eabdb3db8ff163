#pragma once

// Finds the internal battery among what the system reports about its power
// supplies: the devices of the power daemon (UPower) or the entries of the
// kernel's power-supply class (/sys/class/power_supply).

#include "IslandCore/Utilities/BatteryReading.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One device as the power daemon describes it (the properties we read).
struct PowerDevice {
    std::string path;  // the device's object path
    int64_t type = 0;  // 2 battery, 5 mouse, 6 keyboard, … (the daemon's numbering)
    bool powerSupply = false;  // powers the machine (false for peripherals)
    double energy = 0;  // Wh
    double energyFull = 0;  // Wh
    double percentage = 0;  // 0 … 100 as the daemon computed it
    int64_t state = 0;  // 1 charging, 2 discharging, 4 fully charged, …
    std::string model;
    std::string serial;
    std::string nativePath;

    friend bool operator==(const PowerDevice&, const PowerDevice&) = default;
};

// One entry of the kernel's power-supply class: its folder name and the
// attribute files we read, trimmed ("type", "scope", "energy_now", …).
struct SysfsSupply {
    std::string name;
    std::map<std::string, std::string> attributes;
};

namespace PowerSupplySupport {

// The daemon's device type of a battery.
inline constexpr int64_t kBatteryType = 2;
inline constexpr int64_t kChargingState = 1;

// round(current ÷ full × 100), halves away from zero, not clamped; none when
// `full` is not above 0 or the result is not a finite whole number in range.
std::optional<int64_t> percent(double current, double full);

// The first battery device that powers the machine with a level: from its
// energy and full energy, else from the daemon's percentage when that is
// above 0. Charging is
// state 1, on AC is "not on battery".
std::optional<BatteryReading> internalBattery(const std::vector<PowerDevice>& devices, bool onBattery);

// The first entry (in the given order) of type "Battery" whose scope is not
// "Device" (peripherals report themselves so), with its level from
// energy_now/energy_full, else charge_now/charge_full, else capacity;
// charging when its status is "Charging"; on AC when any "Mains" or "USB…"
// entry is online.
std::optional<BatteryReading> internalBattery(const std::vector<SysfsSupply>& supplies);

}  // namespace PowerSupplySupport
