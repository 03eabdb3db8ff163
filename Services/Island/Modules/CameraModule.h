#pragma once

#include "Services/Island/FeatureModule.h"

// The camera mirror section. A stand-in until its feature lands: the section's id,
// title, symbol, size and keyboard need, an empty view and no activation.
class CameraModule final : public BasicFeatureModule {
public:
    CameraModule() : BasicFeatureModule({"camera", "Mirror", "camera.fill", SectionSizeClass::regular, false}) {}
};
