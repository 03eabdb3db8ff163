#pragma once

// The calendar service: whether Korvid may read the calendars, and the
// loaded agenda. A stand-in until the calendar feature lands: no access is
// ever decided, no events are loaded, and a request for access raises
// nothing. It keeps the interface the home section and the permissions rely
// on, so the calendar feature replaces this class and nothing else.

#include "IslandCore/Calendar/AgendaEvent.h"
#include "Platform/Published.h"
#include "Platform/SharedInstance.h"

#include <vector>

class CalendarService : public SharedInstance<CalendarService> {
public:
    enum class Access { unknown, granted, denied };

    // Published on the main queue.
    Published<Access> access{Access::unknown};
    Published<std::vector<AgendaEvent>> events;

    // Asks the desktop for access to the calendars; the answer arrives in
    // `access`.
    void requestAccess() {}
    // Loads and refreshes `events` while active (the calendar section is shown).
    void setActive(bool) {}

    // The one the process uses until App/ installs another.
    static CalendarService& unavailable() {
        static CalendarService standIn;
        return standIn;
    }
};
