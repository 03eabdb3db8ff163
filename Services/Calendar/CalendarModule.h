#pragma once

#include "Services/Calendar/CalendarService.h"
#include "Services/Island/FeatureModule.h"

// The calendar section: the next meeting when expanded, a day's agenda beside
// the month grid when full. Its activation starts and stops the calendar
// service's loading; the standard module (made without it) loads nothing.
class CalendarModule final : public BasicFeatureModule {
public:
    explicit CalendarModule(CalendarService* calendar = nullptr)
        : BasicFeatureModule({"calendar", "Calendar", "calendar", SectionSizeClass::large, false}),
          calendar_(calendar) {}
    void setActive(bool active) override {
        if (calendar_) calendar_->setActive(active);
    }

private:
    CalendarService* calendar_;
};
