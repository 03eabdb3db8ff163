// The one exported function of libKorvidCamera.so: the table that
// BackendModule looks up after loading the module.

#include "Platform/Qt/Camera/QtCameraCapture.h"
#include "Platform/Qt/CameraModuleEntry.h"

namespace {

const CameraModuleEntry kEntry{
    .header = {CameraModuleEntry::kVersion, sizeof(CameraModuleEntry), &ModuleLog::connect},
    .cameraCapture = [](double startTimeout,
                        std::function<void(const QImage&)> frames) -> std::unique_ptr<CameraCapture> {
        return std::make_unique<QtCameraCapture>(startTimeout, std::move(frames));
    },
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const CameraModuleEntry* korvidCameraModule() { return &kEntry; }
