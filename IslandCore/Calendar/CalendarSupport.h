#pragma once

// Agenda rules shared by the calendar section, its wings and the home section.

#include "IslandCore/Calendar/AgendaEvent.h"
#include "IslandCore/Foundation/Calendar.h"
#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/URL.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CalendarSupport {

// The time until `until` from `now`, in whole minutes rounded up: "now"
// below one minute, "in 5 min" up to 59, "in 2 h" for whole hours, else
// "in 1 h 5 min".
std::string relative(Date until, Date now);

// The events that are not all-day and end after `now`, earliest start first
// (events with equal starts keep their order).
std::vector<AgendaEvent> upcoming(const std::vector<AgendaEvent>& events, Date now);

// The video-meeting link of an event: the first match of the meeting pattern
// (Zoom, Google Meet, Teams, Webex, FaceTime, Whereby and Slack huddle links,
// under any sub-domain, letter case ignored) in its URL, then its location,
// then its notes; trailing ")", ".", ",", ";" and ">" are dropped. Only the
// first match of each text is tried; none when no text has one that parses.
std::optional<URL> meetingLink(const AgendaEvent& event);

// The meeting about to start or just started: the first upcoming event whose
// start lies within `lead` seconds ahead (inclusive) and 120 seconds past
// (exclusive).
std::optional<AgendaEvent> imminent(const std::vector<AgendaEvent>& events, Date now, double lead);

// The six weeks (42 days, each at its start of day) that show the month of
// `date`: from the calendar's first weekday on or before the first of the
// month. Empty when the calendar cannot compute the month.
std::vector<Date> monthGrid(Date date, const Calendar& calendar);

// The events overlapping the local day of `day`, in their order (an event
// ending exactly at the day's start or starting at its end is not in it).
std::vector<AgendaEvent> events(const std::vector<AgendaEvent>& events, Date day, const Calendar& calendar);

// Seven weekday symbols given Sunday first, rotated to start on `firstWeekday`
// (1 = Sunday ... 7 = Saturday).
std::vector<std::string> rotatedWeekdays(const std::vector<std::string>& sundayFirst, int firstWeekday);

// The locale's very short (narrow, stand-alone) weekday symbols, Sunday first.
std::vector<std::string> veryShortWeekdaySymbols(std::string_view localeID);

// `date` in the calendar's zone, written with the locale's best pattern for
// the skeleton (as in "EEEEdMMMM", "MMMMy", "jmm").
std::string format(Date date, std::string_view skeleton, const Calendar& calendar, std::string_view localeID);

// The time line of an agenda row: `allDay` for an all-day event; else
// "start – end", then after " · " the first of: `nowWord` while the event
// runs, the relative time when it starts within six hours, its location.
// `time` writes one time of day.
struct TimeWords {
    std::string allDay = "All day";
    std::string now = "now";
};
std::string timeText(const AgendaEvent& event, Date now, const TimeWords& words,
                     const std::function<std::string(Date)>& time);

}  // namespace CalendarSupport
