#pragma once

#include "Services/Calendar/CalendarService.h"
#include "Services/Island/FeatureModule.h"

// The calendar section: the next meeting when expanded, a day's agenda beside
// the month grid when full. Its activation starts and stops the calendar
// service's loading.
class CalendarModule final : public BasicFeatureModule {
public:
    CalendarModule() : BasicFeatureModule({"calendar", "Calendar", "calendar", SectionSizeClass::large, false}) {}
    void setActive(bool active) override { CalendarService::shared().setActive(active); }
};
