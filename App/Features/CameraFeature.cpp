#include "App/Features/CameraFeature.h"

#include "Features/Camera/CameraPane.h"
#include "Platform/SessionEvents.h"
#include "Services/Camera/CameraModule.h"

CameraFeature::CameraFeature(Backends backends)
    : camera_(backends.queue, capture_, backends.privacy,
              {backends.session.sleepChanges(), backends.session.lockChanges()}) {}

FeatureRegistry::ModuleRef CameraFeature::module() { return std::make_shared<CameraModule>(camera_); }

void CameraFeature::registerViews(FeatureRegistry& registry) {
    CameraSectionViews::registerViews(registry, camera_, [this](std::function<void(const QImage&)> handler) {
        return capture_.frames(std::move(handler));
    });
}
