// When something happens, written as a person reads it: hours and minutes in
// the locale's own clock, the day named once the moment is not today, with
// the days counted in the calendar's own time zone.

#include "IslandCore/Foundation/MomentText.h"

#include "IslandCore/Foundation/LocaleID.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 2026-01-01, a Thursday, 10:00 UTC (11:00 in Berlin).
const Date kNow = Date::fromSecondsSince1970(1767225600.0 + 10 * 3600);

Date utc(int day, int hour, int minute, int second = 0) {
    return Date::fromSecondsSince1970(1767225600.0 + (day - 1) * 86400.0 + hour * 3600 + minute * 60 + second);
}

TEST(MomentText, ShortTimeNamesTheDayOnceTheMomentIsNotToday) {
    const Calendar inUTC("UTC");
    const Calendar berlin("Europe/Berlin");
    const std::string plain = LocaleID::kPlainEnglish;
    struct Case {
        const char* what;
        Date moment;
        const Calendar& calendar;
        std::string locale;
        const char* text;
    };
    const Case cases[] = {
        {"tonight, seconds dropped", utc(1, 21, 51, 32), inUTC, plain, "21:51"},
        // ICU writes a narrow no-break space before the day period.
        {"tonight on a 12-hour clock", utc(1, 21, 51, 32), inUTC, "en_US", "9:51\u202FPM"},
        {"tonight in German", utc(1, 21, 51, 32), inUTC, "de_DE", "21:51"},
        {"in an hour", utc(1, 11, 5), inUTC, plain, "11:05"},
        {"just after midnight", utc(2, 0, 30), inUTC, plain, "Fri 00:30"},
        {"three days ahead", utc(4, 21, 51, 32), inUTC, plain, "Sun 21:51"},
        {"three days ahead, 12-hour clock", utc(4, 21, 51, 32), inUTC, "en_US", "Sun 9:51\u202FPM"},
        {"three days ahead in German", utc(4, 21, 51, 32), inUTC, "de_DE", "So., 21:51"},
        {"six days ahead", utc(7, 8, 0), inUTC, plain, "Wed 08:00"},
        {"a week ahead: the date", utc(8, 8, 0), inUTC, plain, "Jan 8, 08:00"},
        {"yesterday evening", Date::fromSecondsSince1970(1767225600.0 - 3 * 3600), inUTC, plain, "Wed 21:00"},
        // 23:30 UTC is already tomorrow in Berlin, and 23:10 Berlin time still today.
        {"tomorrow in Berlin", utc(1, 23, 30), berlin, plain, "Fri 00:30"},
        {"late tonight in Berlin", utc(1, 22, 10), berlin, plain, "23:10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MomentText::shortTime(c.moment, kNow, c.calendar, c.locale), c.text) << c.what;
}

TEST(MomentText, AMomentThatIsNoTimeHasNoText) {
    EXPECT_EQ(
        MomentText::shortTime(Date::fromSecondsSince1970(std::nan("")), kNow, Calendar::utc(), LocaleID::kPlainEnglish),
        "");
    EXPECT_EQ(MomentText::format(Date::fromSecondsSince1970(1e300), "jmm", Calendar::utc(), "en_US"), "")
        << "beyond what a calendar can count";
}

}  // namespace
