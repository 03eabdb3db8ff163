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
        GioSessionBus::takeShared();
        return std::make_unique<EdsCalendarStore>(timeZoneID);
    },
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const CalendarModuleEntry* korvidCalendarModule() { return &kEntry; }
