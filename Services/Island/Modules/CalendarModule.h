#pragma once

#include "Services/Island/FeatureModule.h"

// The calendar section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class CalendarModule final : public BasicFeatureModule {
public:
    CalendarModule() : BasicFeatureModule({"calendar", "Calendar", "calendar", SectionSizeClass::large, false}) {}
};
