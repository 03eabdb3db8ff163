#pragma once

#include "Services/Island/FeatureModule.h"

// The quick-launch section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class QuickModule final : public BasicFeatureModule {
public:
    QuickModule() : BasicFeatureModule({"quick", "Quick", "square.grid.3x3.fill", SectionSizeClass::regular, true}) {}
};
