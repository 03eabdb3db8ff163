#pragma once

// A calendar event as the island shows it. The meeting link is not stored:
// CalendarSupport::meetingLink finds it in the URL, location and notes.

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/URL.h"

#include <optional>
#include <string>
#include <vector>

struct AgendaEvent {
    std::string id;
    std::string title;
    Date start;
    Date end;
    bool isAllDay = false;
    std::optional<std::string> location;
    std::optional<std::string> notes;
    std::optional<URL> url;
    // The calendar's colour as sRGB components 0 ... 1 (red, green, blue); a
    // calendar without a colour gives 0.5, 0.5, 0.5.
    std::vector<double> color{0.5, 0.5, 0.5};

    // Whether `date` lies within start (inclusive) ... end (exclusive).
    bool isOngoing(Date date) const { return start <= date && date < end; }

    friend bool operator==(const AgendaEvent&, const AgendaEvent&) = default;
};
