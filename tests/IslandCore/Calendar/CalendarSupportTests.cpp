#include "IslandCore/Calendar/CalendarSupport.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

const Date kNow = Date::fromSecondsSince1970(1767225600.0);

AgendaEvent event(std::string id, double startMinutes, double endMinutes, bool allDay = false) {
    AgendaEvent e;
    e.id = e.title = std::move(id);
    e.start = kNow.adding(startMinutes * 60);
    e.end = kNow.adding(endMinutes * 60);
    e.isAllDay = allDay;
    return e;
}

TEST(CalendarSupportTest, RelativeTimesRoundUpToWholeMinutes) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {-600, "now"},
        {0, "now"},
        {30, "in 1 min"},
        {60, "in 1 min"},
        {61, "in 2 min"},
        {59 * 60, "in 59 min"},
        {3540.5, "in 1 h"},
        {3600, "in 1 h"},
        {61 * 60, "in 1 h 1 min"},
        {120 * 60, "in 2 h"},
        {125 * 60, "in 2 h 5 min"},
        {NAN, "now"},
        {1e300, "in 16666666666 h 40 min"},
    };
    for (const auto& c : cases) EXPECT_EQ(CalendarSupport::relative(kNow.adding(c.seconds), kNow), c.text) << c.seconds;
}

TEST(CalendarSupportTest, UpcomingDropsAllDayAndEndedEventsAndSortsStably) {
    const std::vector<AgendaEvent> events{
        event("later", 60, 90),   event("allday", -10, 600, true), event("ended", -60, -1),
        event("endsNow", -30, 0), event("running", -10, 20),       event("laterToo", 60, 70),
    };
    std::vector<std::string> ids;
    for (const auto& e : CalendarSupport::upcoming(events, kNow)) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"running", "later", "laterToo"}));
}

TEST(CalendarSupportTest, MeetingLinkIsFoundInUrlLocationOrNotes) {
    const struct {
        const char* url;
        const char* location;
        const char* notes;
        const char* link;  // null: none
    } cases[] = {
        {nullptr, nullptr, "Join: https://acme.zoom.us/j/123456?pwd=x).", "https://acme.zoom.us/j/123456?pwd=x"},
        {nullptr, "Room 4", "<https://MEET.google.com/abc-defg-hij>", "https://MEET.google.com/abc-defg-hij"},
        {nullptr, "https://teams.microsoft.com/l/meetup-join/19%3a, then lunch", nullptr,
         "https://teams.microsoft.com/l/meetup-join/19%3a"},
        {"https://example.com/agenda", "https://acme.webex.com/meet/bob;", "https://whereby.com/team",
         "https://acme.webex.com/meet/bob"},
        // The URL comes first.
        {"https://whereby.com/first", nullptr, "https://app.slack.com/huddle/T1/C2", "https://whereby.com/first"},
        // Meet codes need their shape; the search goes on to the next link.
        {nullptr, nullptr, "https://meet.google.com/abc-def-ghi and https://zoom.us/j/1", "https://zoom.us/j/1"},
        // Only the first match of a text is tried, even when it does not parse.
        {nullptr, nullptr, "https://zoom.us/j/1{x} https://whereby.com/b", nullptr},
        {nullptr, nullptr, "zoom.us/j/1 without a scheme", nullptr},
        {nullptr, nullptr, "ftp://zoom.us/j/1", nullptr},
        // A no-break space ends a link like any other white space.
        {nullptr, nullptr, "https://facetime.apple.com/join#v=1&p=ab\u00a0next",
         "https://facetime.apple.com/join#v=1&p=ab"},
    };
    for (const auto& c : cases) {
        AgendaEvent e = event("meeting", 5, 35);
        if (c.url) e.url = URL::parse(c.url);
        if (c.location) e.location = c.location;
        if (c.notes) e.notes = c.notes;
        const auto link = CalendarSupport::meetingLink(e);
        if (c.link) {
            ASSERT_TRUE(link.has_value()) << (c.notes ? c.notes : c.location);
            EXPECT_EQ(link->absoluteString(), c.link);
        } else {
            EXPECT_FALSE(link.has_value()) << (c.notes ? c.notes : "");
        }
    }
}

}  // namespace

namespace {

// Now 2026-01-01 00:00 UTC; times below are minutes from it.
TEST(CalendarSupportTest, ImminentWindowRunsFromLeadAheadToTwoMinutesPast) {
    const struct {
        double startSeconds;
        double lead;
        bool imminent;
    } cases[] = {
        {-119, 300, true}, {-120, 300, false}, {300, 300, true}, {300.5, 300, false},
        {0, 0, true},      {1, 0, false},      {-60, 0, true},
    };
    for (const auto& c : cases) {
        AgendaEvent e = event("m", 0, 30);
        e.start = kNow.adding(c.startSeconds);
        EXPECT_EQ(CalendarSupport::imminent({e}, kNow, c.lead).has_value(), c.imminent) << c.startSeconds;
    }
    // The earliest start wins, a meeting just begun included; all-day never counts.
    const std::vector<AgendaEvent> events{event("soon", 4, 30), event("allday", -1, 600, true), event("begun", -1, 30)};
    EXPECT_EQ(CalendarSupport::imminent(events, kNow, 300)->id, "begun");
    EXPECT_EQ(CalendarSupport::imminent({event("a", 2, 3), event("b", 2, 3)}, kNow, 300)->id, "a");
    EXPECT_TRUE(event("x", 0, 1).isOngoing(kNow));
    EXPECT_FALSE(event("x", -1, 0).isOngoing(kNow));
}

Calendar::Day parseDay(const std::string& text) {
    return {std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
}

// H. Hinnant's days-from-civil.
Date noonUTC(Calendar::Day d) {
    const int y = d.year - (d.month <= 2);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return Date::fromSecondsSince1970((era * 146097.0 + doe - 719468) * 86400 + 43200);
}

// The fixture was written by python3's calendar module for 1990 ... 2040.
TEST(CalendarSupportTest, MonthGridStartsWherePythonsCalendarDoes) {
    std::ifstream fixture(std::string(TestPaths::source()) + "/tests/IslandCore/Calendar/month-grid-starts.txt");
    ASSERT_TRUE(fixture);
    // A zone with daylight saving: the grid must not drift off midnight.
    const Calendar sunday = Calendar("Europe/Berlin").withFirstWeekday(1);
    const Calendar monday = sunday.withFirstWeekday(2);
    int months = 0;
    for (std::string line; std::getline(fixture, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string month, sundayStart, mondayStart;
        fields >> month >> sundayStart >> mondayStart;
        const Date inMonth = noonUTC(parseDay(month + "-15"));
        for (const auto& [calendar, start] : {std::pair{sunday, sundayStart}, std::pair{monday, mondayStart}}) {
            const auto grid = CalendarSupport::monthGrid(inMonth, calendar);
            ASSERT_EQ(grid.size(), 42u) << month;
            EXPECT_EQ(calendar.day(grid.front()), parseDay(start))
                << month << " first weekday " << calendar.firstWeekday();
            for (size_t i = 0; i < grid.size(); ++i) {
                EXPECT_EQ(calendar.startOfDay(grid[i]), grid[i]) << month;
                if (i > 0) {
                    EXPECT_FALSE(calendar.isSameDay(grid[i - 1], grid[i])) << month;
                }
            }
            EXPECT_EQ(calendar.weekday(grid.front()), calendar.firstWeekday());
        }
        ++months;
    }
    EXPECT_EQ(months, 51 * 12);
    EXPECT_TRUE(CalendarSupport::monthGrid(Date::fromSecondsSince1970(NAN), sunday).empty());
}

TEST(CalendarSupportTest, EventsOfADayAreThoseOverlappingIt) {
    const Calendar utc = Calendar::utc();
    AgendaEvent threeDays = event("three", 0, 3 * 1440, true);  // Jan 1 ... Jan 4 (exclusive)
    AgendaEvent endsAtMidnight = event("late", -60, 0);  // Dec 31, 23:00 ... 24:00
    AgendaEvent startsAtMidnight = event("next", 1440, 1500);  // Jan 2
    const std::vector<AgendaEvent> all{threeDays, endsAtMidnight, startsAtMidnight};
    const auto ids = [&](double dayOffset) {
        std::vector<std::string> result;
        for (const auto& e : CalendarSupport::events(all, kNow.adding(dayOffset * 86400 + 3600), utc))
            result.push_back(e.id);
        return result;
    };
    EXPECT_EQ(ids(0), std::vector<std::string>{"three"});
    EXPECT_EQ(ids(1), (std::vector<std::string>{"three", "next"}));
    EXPECT_EQ(ids(2), std::vector<std::string>{"three"});
    EXPECT_EQ(ids(3), std::vector<std::string>{});
    EXPECT_EQ(ids(-1), std::vector<std::string>{"late"});
}

TEST(CalendarSupportTest, WeekdaySymbolsFollowTheFirstWeekday) {
    const auto symbols = CalendarSupport::veryShortWeekdaySymbols("en_US");
    EXPECT_EQ(symbols, (std::vector<std::string>{"S", "M", "T", "W", "T", "F", "S"}));
    const std::vector<std::string> names{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    EXPECT_EQ(CalendarSupport::rotatedWeekdays(names, 1), names);
    EXPECT_EQ(CalendarSupport::rotatedWeekdays(names, 2),
              (std::vector<std::string>{"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"}));
    EXPECT_EQ(CalendarSupport::rotatedWeekdays(names, 7).front(), "Sa");
    EXPECT_EQ(CalendarSupport::veryShortWeekdaySymbols("de_DE").at(1), "M");
}

TEST(CalendarSupportTest, DatesAreWrittenFromSkeletonsInTheCalendarsZone) {
    // 2026-01-01 00:00 UTC is still New Year's Eve in New York.
    const Calendar ny("America/New_York");
    EXPECT_EQ(CalendarSupport::format(kNow, "EEEEdMMMM", ny, "en_US"), "Wednesday, December 31");
    EXPECT_EQ(CalendarSupport::format(kNow, "MMMMy", Calendar::utc(), "en_US"), "January 2026");
    EXPECT_EQ(CalendarSupport::format(kNow, "EEEEdMMMM", Calendar::utc(), "de_DE"), "Donnerstag, 1. Januar");
    EXPECT_EQ(CalendarSupport::format(kNow.adding(13.5 * 3600), "Hmm", Calendar::utc(), "en_GB"), "13:30");
}

TEST(CalendarSupportTest, RowTimeTextAddsWhatMattersNow) {
    const auto time = [](Date d) { return std::to_string(static_cast<int64_t>(d.secondsSince(kNow) / 60)); };
    const auto text = [&](AgendaEvent e) { return CalendarSupport::timeText(e, kNow, {}, time); };
    AgendaEvent withPlace = event("x", 360, 400);
    withPlace.location = "Room 4";
    EXPECT_EQ(text(withPlace), "360 \u2013 400 \u00b7 Room 4");  // exactly six hours: no relative part
    withPlace.start = kNow.adding(359 * 60);
    EXPECT_EQ(text(withPlace), "359 \u2013 400 \u00b7 in 5 h 59 min");
    AgendaEvent running = event("r", -10, 20);
    running.location = "Room 4";
    EXPECT_EQ(text(running), "-10 \u2013 20 \u00b7 now");
    AgendaEvent past = event("p", -90, -30);
    past.location = "Cafe";
    EXPECT_EQ(text(past), "-90 \u2013 -30 \u00b7 Cafe");
    EXPECT_EQ(text(event("plain", -90, -30)), "-90 \u2013 -30");
    AgendaEvent allDay = event("a", 0, 1440, true);
    allDay.location = "Home";
    EXPECT_EQ(text(allDay), "All day");
}

}  // namespace
