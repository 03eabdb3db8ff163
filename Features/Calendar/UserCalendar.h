#pragma once

// The user's calendar for the views and the calendar service: the session's
// time zone with the locale's first day of the week. Qt counts Monday = 1,
// the calendar Sunday = 1; this is the one place that converts.

#include "IslandCore/Foundation/Calendar.h"

#include <Qt>

namespace UserCalendar {

// 1 (Sunday) ... 7 (Saturday) for a Qt day of the week.
int weekdayFromQt(Qt::DayOfWeek day);

// SystemCalendar::current() with QLocale()'s first day of the week.
Calendar current();

}  // namespace UserCalendar
