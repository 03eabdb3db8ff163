#pragma once

// The timer section: its identity, and the timer service's activation, which
// gates the end checks and the timer wings. The standard module (made
// without a service) activates nothing.

#include "Services/Island/FeatureModule.h"

class TimerService;

class TimerModule final : public BasicFeatureModule {
public:
    TimerModule() : TimerModule(nullptr) {}
    explicit TimerModule(TimerService& service) : TimerModule(&service) {}
    void setActive(bool active) override;

private:
    explicit TimerModule(TimerService* service)
        : BasicFeatureModule({"timer", "Timer", "timer", SectionSizeClass::regular, false}), service_(service) {}

    TimerService* service_;
};
