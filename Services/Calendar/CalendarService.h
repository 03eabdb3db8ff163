#pragma once

// The agenda: whether the calendars can be read, the calendars, and, while
// the calendar section is enabled (setActive(true)), the events of a window
// around the displayed month plus the next three days. It keeps the
// meeting-soon wing "calendar" with its countdown beside the notch and
// reloads itself at the next boundary (midnight, a lead time, the end of a
// meeting's imminence window), on store changes, on changes of the three
// calendar settings and of the displayed month.
//
// Main queue only. Fetches run on the store's own thread; a newer reload
// supersedes an older fetch, whose answer is then dropped.
//
//   CalendarService calendar({store, queue, settings, activities, workspace});
//   calendar.setActive(true);

#include "IslandCore/Calendar/AgendaEvent.h"
#include "Platform/AliveToken.h"
#include "Platform/CalendarStore.h"
#include "Platform/Cancellable.h"
#include "Platform/Published.h"
#include "Platform/WorkItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Calendar;
class LiveActivityCenter;
class MainQueue;
class SettingsStore;
class Workspace;

class CalendarService {
public:
    using Access = CalendarAccess;

    struct Backends {
        CalendarStore& store;
        MainQueue& queue;
        SettingsStore& settings;
        LiveActivityCenter& activities;
        Workspace& workspace;
        // Opens the desktop's privacy settings; none where there are none.
        std::function<void()> openPrivacySettings;
        // The user's calendar (zone and first weekday), asked at each use.
        std::function<Calendar()> calendar;
        // Seconds after the service is made before an activation reads the
        // calendars (and so makes the store's client): the application's
        // start stays free of the calendar server. 0: at once.
        double settleDelay = 0;
    };

    explicit CalendarService(Backends backends);
    ~CalendarService();
    CalendarService(const CalendarService&) = delete;
    CalendarService& operator=(const CalendarService&) = delete;

    // Published on the main queue, every assignment announced.
    Published<Access> access{Access::unknown};
    Published<std::vector<AgendaEvent>> events;
    Published<std::vector<CalendarSource>> calendars;
    // Any moment of the month the calendar section shows; written by it.
    Published<Date> displayedMonth;
    // The countdown of the meeting-soon wing ("5m", "Now"), every 15 s
    // while the wing is up.
    Published<std::string> countdown;

    // Starts (true) or stops loading, observation and the wing; a second
    // activation changes nothing. Within the settle delay the start waits
    // for its end.
    void setActive(bool active);
    bool isActive() const { return active_; }
    // Re-reads access, loads or clears the agenda, re-evaluates the wing and
    // the next boundary.
    void reload();
    // Tries to reach the calendars again, then reloads.
    void requestAccess();
    // The loaded events overlapping the local day of `day`, in order.
    std::vector<AgendaEvent> eventsOn(Date day) const;
    // Opens the desktop's calendar application (the text/calendar handler).
    void openInCalendar(const AgendaEvent& event);
    void openPrivacySettings();

    // A stand-in for views made without calendars (tests): no calendars, no
    // access decided, nothing loaded.
    static CalendarService& unavailable();

private:
    CalendarService() = default;
    void observe();
    void scheduleReload();
    void assign(std::vector<AgendaEvent> loaded);
    void updateActivity();
    void postWing(const AgendaEvent& event);
    void tickCountdown();
    void endWing();

    std::optional<Backends> backends_;
    bool active_ = false;
    bool observing_ = false;
    bool reloadPending_ = false;
    bool wingUp_ = false;
    Date wingStart_;
    int64_t generation_ = 0;
    std::vector<Cancellable> subscriptions_;
    WorkItem boundaryWork_;
    // The activation waiting for the end of the settle delay.
    bool settling_ = false;
    WorkItem settledWork_;
    Date settled_;
    Cancellable countdownTimer_;
    // Expired at destruction: work the store or the queue delivers later is dropped.
    AliveToken alive_;
};
