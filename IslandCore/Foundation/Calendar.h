#pragma once

// The Gregorian calendar in one time zone: which day a moment falls on.
// Pure: the zone is given by its IANA id; the platform layer supplies the
// user's own (SystemCalendar).

#include "IslandCore/Foundation/Date.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Calendar {
public:
    struct Day {
        int year = 0;
        int month = 0;  // 1...12
        int day = 0;  // 1...31
        friend bool operator==(const Day&, const Day&) = default;
    };

    // An id the time-zone database does not know gives UTC.
    explicit Calendar(std::string_view timeZoneID);
    static Calendar utc() { return Calendar("UTC"); }

    // The local weekday and time of day of a moment.
    struct TimeOfDay {
        int weekday = 0;  // 1 Sunday ... 7 Saturday
        int hour = 0;  // 0...23
        int minute = 0;  // 0...59
        friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
    };

    // The local day of `date`; all components 0 for a moment that is not
    // finite or lies more than about 30 million years from 1970.
    Day day(Date date) const;
    // The local weekday, hour and minute of `date`; all 0 in the same cases.
    TimeOfDay timeOfDay(Date date) const;

    const std::string& timeZoneID() const { return id_; }

    // The narrowest weekday names of a locale ("en_US": S M T W T F S), the
    // first for weekday 1, Sunday.
    static std::vector<std::string> veryShortWeekdaySymbols(std::string_view localeID);
    // Calendar arithmetic. Weekdays count Sunday = 1 ... Saturday = 7 (the
    // view layer converts Qt's Monday = 1 once). Days and months are added
    // in local wall time, so a daylight-saving change shifts nothing. Results
    // are none for moments the calendar cannot compute (not finite, or
    // millions of years away).
    Calendar withFirstWeekday(int weekday) const;  // 1 ... 7; others keep Sunday
    int firstWeekday() const { return firstWeekday_; }
    std::optional<Date> startOfDay(Date date) const;
    std::optional<Date> startOfMonth(Date date) const;
    std::optional<Date> addingDays(Date date, int64_t days) const;
    std::optional<Date> addingMonths(Date date, int64_t months) const;
    // 1 (Sunday) ... 7; 0 when it cannot be computed.
    int weekday(Date date) const;
    bool isSameDay(Date a, Date b) const { return day(a) == day(b); }
    bool isSameMonth(Date a, Date b) const;

private:
    // Seconds since 1970 in local time; none out of range.
    std::optional<double> localSeconds(Date date) const;

    struct Zone;
    std::string id_;
    std::shared_ptr<const Zone> zone_;
    int firstWeekday_ = 1;
};
