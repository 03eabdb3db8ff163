#pragma once

#include "Services/Island/FeatureModule.h"

// The region watch section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class WatchModule final : public BasicFeatureModule {
public:
    WatchModule() : BasicFeatureModule({"watch", "Watch", "eye.fill", SectionSizeClass::large, false}) {}
};
