#pragma once

// The camera mirror section. The camera never starts by itself; leaving the
// enabled sections (or the island stopping) stops it. The standard module
// (made without a camera) stops nothing.

#include "Services/Island/FeatureModule.h"

class CameraService;

class CameraModule final : public BasicFeatureModule {
public:
    CameraModule() : CameraModule(nullptr) {}
    explicit CameraModule(CameraService& camera) : CameraModule(&camera) {}
    void setActive(bool active) override;

private:
    explicit CameraModule(CameraService* camera)
        : BasicFeatureModule({"camera", "Mirror", "camera.fill", SectionSizeClass::regular, false}), camera_(camera) {}

    CameraService* camera_;
};
