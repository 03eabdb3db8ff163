// The one exported function of libKorvidCalendar.so: the table that
// BackendModule looks up after loading the module.

#include "Platform/Linux/CalendarModuleEntry.h"
#include "Platform/Linux/Modules/EdsCalendarStore.h"
#include "Platform/Linux/Modules/GioSessionBus.h"

namespace {

const CalendarModuleEntry kEntry{
    .header = {CalendarModuleEntry::kVersion, sizeof(CalendarModuleEntry), &ModuleLog::connect},
    .calendarStore = [](const std::string& timeZoneID) -> std::unique_ptr<CalendarStore> {
        // The calendar server's client speaks over GIO's shared connection.
        // The store is made on the caller's (the main) thread, so a bus that
        // does not answer holds it up only briefly; the store's thread then
        // finds it not answering and does not wait for it.
        GioSessionBus::takeShared(GioSessionBus::kShortWait);
        return std::make_unique<EdsCalendarStore>(timeZoneID);
    },
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const CalendarModuleEntry* korvidCalendarModule() { return &kEntry; }
