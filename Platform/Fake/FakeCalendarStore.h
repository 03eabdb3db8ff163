#pragma once

// A scripted calendar store: tests set access, calendars and events (each
// event with its calendar), answer fetches at once or hold them, and
// announce changes. Records every fetch window.

#include "Platform/CalendarStore.h"

#include <utility>

class FakeCalendarStore final : public CalendarStore {
public:
    struct StoredEvent {
        std::string calendarID;
        AgendaEvent event;
    };

    CalendarAccess access() override { return accessValue; }
    std::vector<CalendarSource> calendars() override { return calendarList; }
    void fetch(Window window, FetchDone done) override {
        windows.push_back(window);
        if (holdFetches) {
            held.emplace_back(std::move(window), std::move(done));
            return;
        }
        done(matching(window));
    }
    void setChangeHandler(std::function<void()> handler) override {
        ++handlerChanges;
        changeHandler = std::move(handler);
    }
    void requestAccess() override { ++accessRequests; }

    void announceChange() {
        if (changeHandler) changeHandler();
    }
    // Answers the held fetch at `index` with what the store holds now.
    void answerHeld(size_t index) { held.at(index).second(matching(held.at(index).first)); }

    std::vector<AgendaEvent> matching(const Window& window) const {
        std::vector<AgendaEvent> result;
        for (const StoredEvent& stored : events) {
            bool listed = false;
            for (const std::string& id : window.calendarIDs) listed = listed || id == stored.calendarID;
            if (listed && stored.event.start < window.end && stored.event.end > window.start)
                result.push_back(stored.event);
        }
        return result;
    }

    CalendarAccess accessValue = CalendarAccess::granted;
    std::vector<CalendarSource> calendarList;
    std::vector<StoredEvent> events;
    bool holdFetches = false;
    std::vector<std::pair<Window, FetchDone>> held;
    std::vector<Window> windows;
    std::function<void()> changeHandler;
    int handlerChanges = 0;
    int accessRequests = 0;
};
