#pragma once

// The power daemon's devices over the system bus; DeviceAdded and
// DeviceRemoved are the announced changes.

#include "Platform/Linux/UPowerClient.h"
#include "Platform/Linux/UPowerSignals.h"
#include "Platform/MainQueue.h"
#include "Platform/PowerDevices.h"
#include "Platform/Subject.h"

#include <memory>

class UPowerPowerDevices final : public PowerDevices {
public:
    explicit UPowerPowerDevices(MainQueue& mainQueue) : mainQueue_(mainQueue) {}

    Result read() override;
    bool watch() override;
    Publisher<std::monostate> devicesChanged() const override { return changes_.publisher(); }

private:
    MainQueue& mainQueue_;
    UPowerClient client_;
    Subject<std::monostate> changes_;
    std::unique_ptr<UPowerSignals> signals_;
};
