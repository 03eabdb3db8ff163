#include "Services/Camera/CameraModule.h"

#include "Services/Camera/CameraService.h"

void CameraModule::setActive(bool active) {
    if (active) return;
    if (auto* camera = CameraService::installed()) camera->stop();
}
