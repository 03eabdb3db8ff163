#include "IslandCore/Utilities/BatteryAlertTracker.h"

std::optional<BatteryEvent> BatteryAlertTracker::update(const BatteryReading& reading) {
    const int64_t p = reading.percent;
    std::optional<BatteryEvent> event;
    if (reading.onAC) {
        // Low and critical are armed again whenever the machine is on power.
        firedLow = false;
        firedCritical = false;
        if (last && !last->onAC) {
            firedFull = p >= 100;
            event = BatteryEvent::pluggedIn(p);
        } else if (p >= 100 && last && !firedFull) {
            firedFull = true;
            event = BatteryEvent::full();
        }
    } else {
        // Full is armed again whenever the machine runs on battery.
        firedFull = false;
        if (p <= criticalThreshold && !firedCritical) {
            // A critical alert counts as the low one too.
            firedCritical = true;
            firedLow = true;
            event = BatteryEvent::critical(p);
        } else if (p <= lowThreshold && !firedLow) {
            firedLow = true;
            event = BatteryEvent::low(p);
        }
    }
    last = reading;
    return event;
}
