#pragma once

// The AI usage section: its identity, and countwell's supervision, which
// runs whenever the section is one of the island's enabled sections. The
// standard module (made without the usage service) supervises nothing.

#include "Services/Island/FeatureModule.h"

class AIUsageService;

class AIUsageModule final : public BasicFeatureModule {
public:
    explicit AIUsageModule(AIUsageService* usage = nullptr)
        : BasicFeatureModule({"ai", "AI Usage", "sparkles", SectionSizeClass::large, false}), usage_(usage) {}
    void setActive(bool active) override;

private:
    AIUsageService* usage_;
};
