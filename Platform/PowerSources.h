#pragma once

// The machine's internal battery: one reading on demand, and a signal each
// time the system announces a change of its power supplies.
//
// Backends: UPowerPowerSources (the UPower daemon on the system bus) where
// the daemon runs, SysfsPowerSources (/sys/class/power_supply and kernel
// device events) otherwise, FakePowerSources in tests.

#include "IslandCore/Utilities/BatteryReading.h"
#include "Platform/Publisher.h"

#include <optional>
#include <variant>

class PowerSources {
public:
    virtual ~PowerSources() = default;
    // The internal battery now; none without one or when it cannot be read.
    virtual std::optional<BatteryReading> read() = 0;
    // Starts announcing changes; false when it cannot (a later call tries again).
    virtual bool watch() = 0;
    // Sends once per announced change, on the main queue, once watch() succeeded.
    virtual Publisher<std::monostate> changes() const = 0;
};
