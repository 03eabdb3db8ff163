#include "Platform/Linux/ModuleCalendarStore.h"

ModuleCalendarStore::Module& ModuleCalendarStore::programModule() {
    static Module module("The calendar client");
    return module;
}

ModuleCalendarStore::ModuleCalendarStore(std::string timeZoneID, Module& module)
    : module_(module), timeZoneID_(std::move(timeZoneID)) {}

CalendarStore* ModuleCalendarStore::made() {
    std::call_once(made_, [this] {
        if (const CalendarModuleEntry* entry = module_.entry()) store_ = entry->calendarStore(timeZoneID_);
        asked_ = true;
    });
    return store_.get();
}

CalendarAccess ModuleCalendarStore::access() {
    if (!asked_) return CalendarAccess::unknown;
    CalendarStore* store = made();
    return store ? store->access() : CalendarAccess::denied;
}

std::vector<CalendarSource> ModuleCalendarStore::calendars() {
    if (!asked_) return {};
    CalendarStore* store = made();
    return store ? store->calendars() : std::vector<CalendarSource>{};
}

void ModuleCalendarStore::fetch(Window window, FetchDone done) {
    if (CalendarStore* store = made())
        store->fetch(std::move(window), std::move(done));
    else
        done({});
}

void ModuleCalendarStore::setChangeHandler(std::function<void()> handler) {
    // Taking the handler away from a store never made needs no store.
    if (!handler && !asked_) return;
    if (CalendarStore* store = made()) store->setChangeHandler(std::move(handler));
}

void ModuleCalendarStore::requestAccess() {
    if (CalendarStore* store = made()) store->requestAccess();
}
