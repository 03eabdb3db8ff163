#pragma once

// Reads the UPower daemon on the system bus: whether the machine runs on
// battery and every device it knows, with the properties we use. Calls are
// synchronous (a few seconds at most); use one client from one thread.

#include "IslandCore/Utilities/PowerSupplySupport.h"

#include <optional>
#include <string>
#include <vector>

struct sd_bus;

class UPowerClient {
public:
    struct Snapshot {
        bool onBattery = false;
        std::vector<PowerDevice> devices;
    };
    struct Result {
        std::optional<Snapshot> snapshot;
        int error = 0;  // a negative errno when there is no snapshot
    };

    UPowerClient() = default;
    ~UPowerClient();
    UPowerClient(const UPowerClient&) = delete;
    UPowerClient& operator=(const UPowerClient&) = delete;

    Result read();

    // Whether the daemon answers on the system bus now.
    static bool isRunning();

    static constexpr const char* kService = "org.freedesktop.UPower";
    static constexpr const char* kPath = "/org/freedesktop/UPower";

private:
    int connect();

    sd_bus* bus_ = nullptr;
};
