#include "Features/Calendar/UserCalendar.h"

#include "Platform/SystemCalendar.h"

#include <QLocale>

namespace UserCalendar {

int weekdayFromQt(Qt::DayOfWeek day) { return static_cast<int>(day) % 7 + 1; }

Calendar current() { return SystemCalendar::current().withFirstWeekday(weekdayFromQt(QLocale().firstDayOfWeek())); }

}  // namespace UserCalendar
