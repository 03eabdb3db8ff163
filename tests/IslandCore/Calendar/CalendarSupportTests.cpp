#include "IslandCore/Calendar/CalendarSupport.h"

#include <gtest/gtest.h>

#include <cmath>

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
        {-600, "now"},          {0, "now"},          {30, "in 1 min"},          {60, "in 1 min"},
        {61, "in 2 min"},       {59 * 60, "in 59 min"}, {3540.5, "in 1 h"},     {3600, "in 1 h"},
        {61 * 60, "in 1 h 1 min"}, {120 * 60, "in 2 h"}, {125 * 60, "in 2 h 5 min"},
        {NAN, "now"},           {1e300, "in 16666666666 h 40 min"},
    };
    for (const auto& c : cases) EXPECT_EQ(CalendarSupport::relative(kNow.adding(c.seconds), kNow), c.text) << c.seconds;
}

TEST(CalendarSupportTest, UpcomingDropsAllDayAndEndedEventsAndSortsStably) {
    const std::vector<AgendaEvent> events{
        event("later", 60, 90),     event("allday", -10, 600, true), event("ended", -60, -1),
        event("endsNow", -30, 0),   event("running", -10, 20),       event("laterToo", 60, 70),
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
        {nullptr, nullptr, "https://facetime.apple.com/join#v=1&p=ab\u00a0next", "https://facetime.apple.com/join#v=1&p=ab"},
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
