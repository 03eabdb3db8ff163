#pragma once

#include "Services/Island/FeatureModule.h"

// The AI usage section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class AIUsageModule final : public BasicFeatureModule {
public:
    AIUsageModule() : BasicFeatureModule({"ai", "AI Usage", "sparkles", SectionSizeClass::large, false}) {}
};
