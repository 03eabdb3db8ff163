#pragma once

// What the home section shows, as values: the clock and date texts, the
// battery label and the meeting link its "Join" button opens.

#include "IslandCore/Calendar/AgendaEvent.h"
#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/URL.h"
#include "IslandCore/Utilities/BatteryReading.h"

#include <optional>
#include <string>

namespace HomeSupport {

// The time as hour and minute in the locale's form ("9:41 AM" where the
// locale uses a 12-hour clock, "09:41" where it does not). `locale` is an
// ICU locale name ("en_US"); `timeZone` an Olson id ("Europe/Berlin"); empty
// means the process's default.
std::string clockText(Date now, const std::string& locale = {}, const std::string& timeZone = {});

// Weekday, day and month, all spelled out, in the locale's order
// ("Tuesday, March 3" or "Dienstag, 3. März").
std::string dateText(Date now, const std::string& locale = {}, const std::string& timeZone = {});

struct BatteryLabel {
    std::string text;  // the level, "85%"
    std::string symbol;  // "battery.75percent", …
    bool warning = false;  // low and not on external power: drawn in orange
};

// The bolt whenever external power is attached (charging or not); otherwise
// the symbol of the level band (below 13, 38, 63, 88, and full). A warning
// at 20 % and below on battery power.
BatteryLabel batteryLabel(const BatteryReading& reading);

// Whether `event` is under way at `now` (started, not ended).
bool isUnderWay(const AgendaEvent& event, Date now);

// The link "Join" opens: the event's meeting link when it is an http or
// https link, none otherwise.
std::optional<URL> joinLink(const AgendaEvent& event);

}  // namespace HomeSupport
