#pragma once

// CalendarStore of the calendar module (EdsCalendarStore in
// libKorvidCalendar.so), loaded and made when the calendars are first needed:
// at the first change handler, fetch or request for access. Until then
// nothing is loaded and no calendar-server client exists: access() answers
// unknown and calendars() none. When the module cannot be loaded (logged once,
// see BackendModule) access() answers denied, fetches answer nothing at once
// and requests change nothing. Safe from any thread, as CalendarStore says.

#include "Platform/CalendarStore.h"
#include "Platform/Linux/BackendModule.h"
#include "Platform/Linux/CalendarModuleEntry.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class ModuleCalendarStore final : public CalendarStore {
public:
    using Module = LoadableModule<CalendarModuleEntry>;

    // The calendar module of the running program.
    static Module& programModule();

    // `timeZoneID` (IANA) is the zone of floating times and all-day dates.
    explicit ModuleCalendarStore(std::string timeZoneID, Module& module = programModule());
    ModuleCalendarStore(const ModuleCalendarStore&) = delete;
    ModuleCalendarStore& operator=(const ModuleCalendarStore&) = delete;

    CalendarAccess access() override;
    std::vector<CalendarSource> calendars() override;
    void fetch(Window window, FetchDone done) override;
    void setChangeHandler(std::function<void()> handler) override;
    void requestAccess() override;

    // Whether the store was asked for (so the module was loaded or tried).
    bool started() const { return asked_; }

private:
    // The store, made at the first call; nullptr when the module is unavailable.
    CalendarStore* made();

    Module& module_;
    const std::string timeZoneID_;
    std::once_flag made_;
    std::atomic<bool> asked_ = false;
    std::unique_ptr<CalendarStore> store_;
};
