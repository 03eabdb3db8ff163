#pragma once

// The internal battery's level and power source. A stand-in until the
// utilities feature lands: it reads nothing, so `reading` stays absent as on
// a machine without a battery. The utilities feature replaces this class.

#include "IslandCore/Utilities/BatteryReading.h"
#include "Platform/Published.h"
#include "Platform/SharedInstance.h"

#include <optional>

class BatteryService : public SharedInstance<BatteryService> {
public:
    // Absent without an internal battery. Published on the main queue.
    Published<std::optional<BatteryReading>> reading;

    // Starts reading the battery (once; later calls do nothing).
    void start() {}

    static BatteryService& unavailable() {
        static BatteryService standIn;
        return standIn;
    }
};
