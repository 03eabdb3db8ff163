#include "Services/Camera/CameraModule.h"

#include "Services/Camera/CameraService.h"

void CameraModule::setActive(bool active) {
    if (active) return;
    if (camera_) camera_->stop();
}
