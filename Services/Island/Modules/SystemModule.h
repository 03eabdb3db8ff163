#pragma once

#include "Services/Island/FeatureModule.h"

// The system statistics section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class SystemModule final : public BasicFeatureModule {
public:
    SystemModule() : BasicFeatureModule({"system", "System", "gauge.with.dots.needle.33percent", SectionSizeClass::regular, false}) {}
};
