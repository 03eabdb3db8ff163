#pragma once

#include "Services/Island/FeatureModule.h"

// The timer section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class TimerModule final : public BasicFeatureModule {
public:
    TimerModule() : BasicFeatureModule({"timer", "Timer", "timer", SectionSizeClass::regular, false}) {}
};
