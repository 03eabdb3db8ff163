#pragma once

// Bluetooth accessories and their batteries: the accessories the power
// daemon reports, how an accessory's levels read as a short text, and which
// accessories have just connected or just fallen to a low level from one
// report to the next.

#include "IslandCore/Utilities/PowerSupplySupport.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

enum class AccessoryKind { headphones, speaker, keyboard, mouse, trackpad, gamepad, other };

struct AccessoryBattery {
    std::optional<int64_t> main;
    std::optional<int64_t> left;
    std::optional<int64_t> right;
    std::optional<int64_t> caseLevel;

    bool isEmpty() const { return !main && !left && !right && !caseLevel; }
    // The smallest of main, left and right; the case never counts.
    std::optional<int64_t> lowest() const;
    // "55%", "80% · Case 60", "L 80 R 75 · Case 60", or "".
    std::string summary() const;

    friend bool operator==(const AccessoryBattery&, const AccessoryBattery&) = default;
};

struct Accessory {
    std::string name;
    std::optional<std::string> address;
    AccessoryKind kind = AccessoryKind::other;
    bool connected = false;
    AccessoryBattery battery;

    // Identifies an accessory across reports: its address, else its name.
    std::string key() const { return address ? *address : name; }

    friend bool operator==(const Accessory&, const Accessory&) = default;
};

struct AccessoryEvent {
    enum class Kind { connected, low };
    Kind kind = Kind::connected;
    Accessory accessory;
    friend bool operator==(const AccessoryEvent&, const AccessoryEvent&) = default;
};

struct AccessoryAlertTracker {
    std::optional<std::set<std::string>> connected;
    std::set<std::string> lowAlerted;

    // The events of one report: connections (none on the first report) and
    // low levels at most once until the level is 5 above the threshold again.
    std::vector<AccessoryEvent> update(const std::vector<Accessory>& accessories, int64_t lowThreshold);
};

namespace AccessorySupport {

// Classifies by the device's minor type and name (both compared lower-cased).
AccessoryKind kind(std::optional<std::string_view> minorType, std::string_view name);

// The minor type text of a power-daemon device type ("Mouse", "Headset", …);
// none for types that are no accessory kind we know.
std::optional<std::string> minorType(int64_t deviceType);

// The accessories among the daemon's devices (those that do not power the
// machine), all connected: name from the model, address from a native path
// ".../dev_AA_BB_CC_DD_EE_FF" (as "AA:BB:CC:DD:EE:FF"), else the serial;
// the level is the rounded percentage when it is finite and 0 to 100.
std::vector<Accessory> accessories(const std::vector<PowerDevice>& devices);

// The wing symbol of an accessory.
std::string symbol(const Accessory& accessory);

}  // namespace AccessorySupport
