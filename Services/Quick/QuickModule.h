#pragma once

// The quick-launch section: its identity only; its views are given the pinned
// items (QuickService) when they are registered.

#include "Services/Island/FeatureModule.h"

class QuickModule final : public BasicFeatureModule {
public:
    QuickModule() : BasicFeatureModule({"quick", "Quick", "square.grid.3x3.fill", SectionSizeClass::regular, true}) {}
};
