#pragma once

#include "Services/Island/FeatureModule.h"

// The home section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class HomeModule final : public BasicFeatureModule {
public:
    HomeModule() : BasicFeatureModule({"home", "Home", "house.fill", SectionSizeClass::regular, false}) {}
};
