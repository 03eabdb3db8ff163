#pragma once

// One reading of the internal battery.

#include <cstdint>

struct BatteryReading {
    int64_t percent = 0;  // 0 ... 100
    bool isCharging = false;
    bool onAC = false;  // the power source is external

    friend bool operator==(const BatteryReading&, const BatteryReading&) = default;
};
