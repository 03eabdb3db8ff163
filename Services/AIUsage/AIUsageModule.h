#pragma once

// The AI usage section: its identity, and countwell's supervision, which
// runs whenever the section is one of the island's enabled sections.

#include "Services/Island/FeatureModule.h"

class AIUsageModule final : public BasicFeatureModule {
public:
    AIUsageModule() : BasicFeatureModule({"ai", "AI Usage", "sparkles", SectionSizeClass::large, false}) {}
    void setActive(bool active) override;
};
