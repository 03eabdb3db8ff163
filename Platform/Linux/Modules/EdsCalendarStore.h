#pragma once

// The calendars of Evolution Data Server, read in process on a worker thread
// with a GLib main context of its own: the source registry gives the enabled
// calendars (colour from "#rrggbb"), each fetched calendar is opened once
// and watched through a client view, and occurrences come from the server's
// own recurrence expansion. Access is unknown while the registry connects,
// granted once it is up, denied when it cannot be reached (no server, no
// session bus, a bus that does not answer); requestAccess() tries again.
//
// A fetch waits while the registry is being made; one that is overtaken by a
// newer one before it ran answers nothing. The change handler and the fetches'
// answers run on the worker thread under a lock that the store's end takes,
// so they must not set the change handler themselves.

#include "Platform/CalendarStore.h"

#include <memory>
#include <string>

class EdsCalendarStore final : public CalendarStore {
public:
    // `timeZoneID` (IANA) is the zone of floating times and all-day dates.
    explicit EdsCalendarStore(std::string timeZoneID);
    // Cancels the calls to the server under way and stops the worker thread,
    // waiting for it a moment at most: the registry's making ends at once,
    // and a worker held longer in a call the server or the bus does not end
    // goes on on its own, unwaited. No handler or fetch answer runs once it
    // returns, whatever that worker does later.
    ~EdsCalendarStore() override;
    EdsCalendarStore(const EdsCalendarStore&) = delete;
    EdsCalendarStore& operator=(const EdsCalendarStore&) = delete;

    CalendarAccess access() override;
    std::vector<CalendarSource> calendars() override;
    void fetch(Window window, FetchDone done) override;
    void setChangeHandler(std::function<void()> handler) override;
    void requestAccess() override;

    // "#rrggbb" (or "#rgb") as sRGB components; none for anything else.
    static std::optional<std::vector<double>> parseColor(const std::string& text);

private:
    struct Worker;
    std::shared_ptr<Worker> worker_;
};
