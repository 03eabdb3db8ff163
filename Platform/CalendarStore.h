#pragma once

// The desktop's calendars, read only: whether they can be reached, the list
// of calendars, the event occurrences of a time window, and a signal when
// any of that may have changed.
//
// Backends: EdsCalendarStore (Evolution Data Server, Platform/Linux) in the
// application, FakeCalendarStore in tests. access(), calendars() and fetch()
// may be called from any thread; fetch answers and change signals arrive on
// the backend's own thread.

#include "IslandCore/Calendar/AgendaEvent.h"
#include "IslandCore/Foundation/Date.h"

#include <functional>
#include <string>
#include <vector>

enum class CalendarAccess { unknown, granted, denied };

struct CalendarSource {
    std::string id;
    std::string title;
    // sRGB 0 ... 1; 0.5 grey for a calendar without a colour.
    std::vector<double> color{0.5, 0.5, 0.5};

    friend bool operator==(const CalendarSource&, const CalendarSource&) = default;
};

class CalendarStore {
public:
    struct Window {
        Date start;
        Date end;
        std::vector<std::string> calendarIDs;
    };
    using FetchDone = std::function<void(std::vector<AgendaEvent> events)>;

    virtual ~CalendarStore() = default;

    // unknown while the store is still connecting, granted once it is up,
    // denied when there is no calendar server.
    virtual CalendarAccess access() = 0;
    // The enabled calendars, in the store's order.
    virtual std::vector<CalendarSource> calendars() = 0;
    // Every occurrence of an event of the given calendars overlapping the
    // window, recurrences expanded; each occurrence has an id of its own.
    // `done` runs once (with nothing when the store is not up).
    virtual void fetch(Window window, FetchDone done) = 0;
    // Called whenever access, the calendars or their events may have
    // changed; empty to stop. Replaces the previous handler.
    virtual void setChangeHandler(std::function<void()> handler) = 0;
    // Tries to reach the store again (after it was missing).
    virtual void requestAccess() = 0;
};
