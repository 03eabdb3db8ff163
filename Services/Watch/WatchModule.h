#pragma once

// The region watch section: its identity, and the watch service's
// activation, which runs the sampling loop and its wings. The section's
// views are still to come: it shows an empty section.

#include "Services/Island/FeatureModule.h"

class WatchModule final : public BasicFeatureModule {
public:
    WatchModule() : BasicFeatureModule({"watch", "Watch", "eye.fill", SectionSizeClass::large, false}) {}
    void setActive(bool active) override;
};
