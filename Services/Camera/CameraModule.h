#pragma once

// The camera mirror section. The camera never starts by itself; leaving the
// enabled sections (or the island stopping) stops it.

#include "Services/Island/FeatureModule.h"

class CameraModule final : public BasicFeatureModule {
public:
    CameraModule() : BasicFeatureModule({"camera", "Mirror", "camera.fill", SectionSizeClass::regular, false}) {}
    void setActive(bool active) override;
};
