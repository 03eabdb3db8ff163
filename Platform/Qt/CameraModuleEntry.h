#pragma once

// What the camera module (libKorvidCamera.so, Qt Multimedia) exports: a table
// with the factory of its capture.

#include "Platform/CameraCapture.h"
#include "Platform/Linux/ModuleEntryHeader.h"

#include <QImage>

#include <functional>
#include <memory>

struct CameraModuleEntry {
    static constexpr int kVersion = 1;
    static constexpr const char* kEntryName = "korvidCameraModule";
    static constexpr const char* kFileName = "libKorvidCamera.so";

    ModuleEntryHeader header{kVersion, sizeof(CameraModuleEntry)};
    // A start is given up after `startTimeout` seconds; `frames` receives
    // every picture, and an empty one at every start, on the GUI thread.
    std::unique_ptr<CameraCapture> (*cameraCapture)(double startTimeout,
                                                    std::function<void(const QImage&)> frames) = nullptr;
};
