#pragma once

#include "Services/Island/FeatureModule.h"

// The file shelf section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class ShelfModule final : public BasicFeatureModule {
public:
    ShelfModule() : BasicFeatureModule({"shelf", "Shelf", "tray.full.fill", SectionSizeClass::wide, false}) {}
};
