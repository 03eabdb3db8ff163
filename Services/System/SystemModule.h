#pragma once

// The system statistics section: its identity only; sampling follows the
// views' appearance, not the section's activation.

#include "Services/Island/FeatureModule.h"

class SystemModule final : public BasicFeatureModule {
public:
    SystemModule()
        : BasicFeatureModule(
              {"system", "System", "gauge.with.dots.needle.33percent", SectionSizeClass::regular, false}) {}
};
