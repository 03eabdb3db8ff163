#pragma once

// The timer section: its identity, and the timer service's activation, which
// gates the end checks and the timer wings.

#include "Services/Island/FeatureModule.h"

class TimerModule final : public BasicFeatureModule {
public:
    TimerModule() : BasicFeatureModule({"timer", "Timer", "timer", SectionSizeClass::regular, false}) {}
    void setActive(bool active) override;
};
