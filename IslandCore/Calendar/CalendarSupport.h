#pragma once

// Agenda rules shared by the calendar section, its wings and the home section.

#include "IslandCore/Calendar/AgendaEvent.h"
#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/URL.h"

#include <optional>
#include <string>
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

}  // namespace CalendarSupport
