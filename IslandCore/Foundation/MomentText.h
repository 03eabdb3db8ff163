#pragma once

// Moments written for people in a locale's own styles, in a calendar's time
// zone. `localeID` is an ICU locale id (LocaleID::forICU of the session's).

#include "IslandCore/Foundation/Calendar.h"
#include "IslandCore/Foundation/Date.h"

#include <string>
#include <string_view>

namespace MomentText {

// `moment` written with the locale's best pattern for an ICU skeleton ("jmm",
// "EEEEdMMMM", "MMMMy"); empty for a moment that is not finite or is
// millions of years away.
std::string format(Date moment, std::string_view skeleton, const Calendar& calendar, std::string_view localeID);

// The time of day of `moment` in the locale's short time style: hours and
// minutes on the locale's clock, no seconds ("21:51", "9:51 PM"). On another
// local day than `now` the day comes with it: its short weekday within six
// days ("Fri 21:51"), its date further away ("Jul 4, 21:51").
std::string shortTime(Date moment, Date now, const Calendar& calendar, std::string_view localeID);

}  // namespace MomentText
