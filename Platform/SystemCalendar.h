#pragma once

// The user's calendar: the Gregorian calendar in the time zone of the
// session ($TZ, else /etc/localtime).

#include "IslandCore/Foundation/Calendar.h"

namespace SystemCalendar {

// Looked up on every call, so a changed time zone is seen at once.
Calendar current();

}  // namespace SystemCalendar
