#pragma once

// The internal battery from the UPower daemon: the first battery device that
// powers the machine, on AC while the daemon says it is not on battery. Each
// signal of the daemon is one announced change.

#include "Platform/Linux/UPowerClient.h"
#include "Platform/Linux/UPowerSignals.h"
#include "Platform/MainQueue.h"
#include "Platform/PowerSources.h"
#include "Platform/Subject.h"

#include <memory>

class UPowerPowerSources final : public PowerSources {
public:
    explicit UPowerPowerSources(MainQueue& mainQueue) : mainQueue_(mainQueue) {}

    std::optional<BatteryReading> read() override;
    bool watch() override;
    Publisher<std::monostate> changes() const override { return changes_.publisher(); }

private:
    MainQueue& mainQueue_;
    UPowerClient client_;
    Subject<std::monostate> changes_;
    std::unique_ptr<UPowerSignals> signals_;
};
