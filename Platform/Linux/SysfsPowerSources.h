#pragma once

// The internal battery from the kernel's power-supply class
// (<root>/class/power_supply/*), for machines without the UPower daemon.
// Changes come from kernel device events of the "power_supply" subsystem,
// received on a thread of its own and posted to the main queue.

#include "Platform/AliveToken.h"
#include "Platform/MainQueue.h"
#include "Platform/PowerSources.h"
#include "Platform/Subject.h"

#include <filesystem>
#include <memory>
#include <thread>

class SysfsPowerSources final : public PowerSources {
public:
    // `root` is the sysfs mount ("/sys"); tests pass a folder of their own.
    SysfsPowerSources(std::filesystem::path root, MainQueue& mainQueue);
    ~SysfsPowerSources() override;
    SysfsPowerSources(const SysfsPowerSources&) = delete;
    SysfsPowerSources& operator=(const SysfsPowerSources&) = delete;

    std::optional<BatteryReading> read() override;
    bool watch() override;
    Publisher<std::monostate> changes() const override { return changes_.publisher(); }

private:
    struct Monitor;

    std::filesystem::path root_;
    MainQueue& mainQueue_;
    Subject<std::monostate> changes_;
    AliveToken alive_;
    std::unique_ptr<Monitor> monitor_;
};
