#pragma once

// Every device the power daemon knows (batteries, and the accessories whose
// levels Bluetooth reports), read on demand, and a signal when a device is
// added or removed.
//
// Backends: UPowerPowerDevices (Platform/Linux) in the application,
// FakePowerDevices in tests.

#include "IslandCore/Utilities/PowerSupplySupport.h"
#include "Platform/Publisher.h"

#include <optional>
#include <variant>
#include <vector>

class PowerDevices {
public:
    struct Result {
        std::optional<std::vector<PowerDevice>> devices;
        int error = 0;  // a negative error code when there are no devices
    };

    virtual ~PowerDevices() = default;
    virtual Result read() = 0;
    // Starts announcing added and removed devices; false when it cannot.
    virtual bool watch() = 0;
    // Sends on the main queue once watch() succeeded.
    virtual Publisher<std::monostate> devicesChanged() const = 0;
};
