#pragma once

// What the calendar module (libKorvidCalendar.so, Evolution Data Server's
// client libraries) exports: a table with the factory of its store.

#include "Platform/CalendarStore.h"
#include "Platform/Linux/ModuleEntryHeader.h"

#include <memory>
#include <string>

struct CalendarModuleEntry {
    static constexpr int kVersion = 1;
    static constexpr const char* kEntryName = "korvidCalendarModule";
    static constexpr const char* kFileName = "libKorvidCalendar.so";

    ModuleEntryHeader header{kVersion, sizeof(CalendarModuleEntry)};
    // `timeZoneID` (IANA) is the zone of floating times and all-day dates.
    std::unique_ptr<CalendarStore> (*calendarStore)(const std::string& timeZoneID) = nullptr;
};
