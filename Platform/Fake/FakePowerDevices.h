#pragma once

// Scripted devices: tests set `devices` (none: the read fails with `error`)
// and announce additions by hand. Counts reads.

#include "Platform/PowerDevices.h"
#include "Platform/Subject.h"

class FakePowerDevices final : public PowerDevices {
public:
    Result read() override {
        ++reads;
        return devices ? Result{devices, 0} : Result{std::nullopt, error};
    }
    bool watch() override { return true; }
    Publisher<std::monostate> devicesChanged() const override { return changes_.publisher(); }
    void announceChange() { changes_.send({}); }

    std::optional<std::vector<PowerDevice>> devices = std::vector<PowerDevice>{};
    int error = -5;
    int reads = 0;

private:
    Subject<std::monostate> changes_;
};
