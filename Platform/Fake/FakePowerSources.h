#pragma once

// A scripted battery: tests set `reading`, let watch() fail, and announce
// changes by hand. Counts reads and watch() calls.

#include "Platform/PowerSources.h"
#include "Platform/Subject.h"

class FakePowerSources final : public PowerSources {
public:
    std::optional<BatteryReading> read() override {
        ++reads;
        return reading;
    }
    bool watch() override {
        ++watchCalls;
        return watchSucceeds;
    }
    Publisher<std::monostate> changes() const override { return changes_.publisher(); }
    void announceChange() { changes_.send({}); }

    std::optional<BatteryReading> reading;
    bool watchSucceeds = true;
    int reads = 0;
    int watchCalls = 0;

private:
    Subject<std::monostate> changes_;
};
