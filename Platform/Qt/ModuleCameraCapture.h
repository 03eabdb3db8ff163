#pragma once

// CameraCapture of the camera module (QtCameraCapture in libKorvidCamera.so,
// with Qt Multimedia), loaded and made when the camera is first configured,
// so a Korvid whose mirror is never started maps none of Qt Multimedia. When
// the module cannot be loaded (logged once, see BackendModule) there is no
// camera: configure() answers false and a start answers not running. The
// pictures reach whoever follows frames(). GUI thread only.

#include "Platform/AliveToken.h"
#include "Platform/CameraCapture.h"
#include "Platform/Cancellable.h"
#include "Platform/Linux/BackendModule.h"
#include "Platform/Qt/CameraModuleEntry.h"

#include <QImage>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class ModuleCameraCapture final : public CameraCapture {
public:
    using Module = LoadableModule<CameraModuleEntry>;
    using FrameHandler = std::function<void(const QImage&)>;

    // The camera module of the running program.
    static Module& programModule();

    explicit ModuleCameraCapture(double startTimeout = 10, Module& module = programModule());
    ~ModuleCameraCapture() override;
    ModuleCameraCapture(const ModuleCameraCapture&) = delete;
    ModuleCameraCapture& operator=(const ModuleCameraCapture&) = delete;

    bool configure() override;
    void start(std::function<void(bool running)> done) override;
    void stop() override;
    bool isRunning() const override;

    // Calls `handler` with every picture (an empty one at every start) until
    // the handle is cancelled or dropped.
    Cancellable frames(FrameHandler handler);

private:
    // The capture, made at the first call; nullptr when the module is unavailable.
    CameraCapture* made();

    Module& module_;
    const double startTimeout_;
    bool tried_ = false;
    std::map<std::int64_t, FrameHandler> handlers_;
    std::int64_t nextHandler_ = 0;
    QObject context_;
    AliveToken alive_;
    std::unique_ptr<CameraCapture> capture_;
};
