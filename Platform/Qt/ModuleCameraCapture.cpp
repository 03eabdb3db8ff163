#include "Platform/Qt/ModuleCameraCapture.h"

#include <QTimer>

#include <utility>
#include <vector>

ModuleCameraCapture::Module& ModuleCameraCapture::programModule() {
    static Module module("The camera");
    return module;
}

ModuleCameraCapture::ModuleCameraCapture(double startTimeout, Module& module)
    : module_(module), startTimeout_(startTimeout) {}

ModuleCameraCapture::~ModuleCameraCapture() {
    alive_.expire();
    capture_.reset();
}

CameraCapture* ModuleCameraCapture::made() {
    if (!tried_) {
        tried_ = true;
        if (const CameraModuleEntry* entry = module_.entry())
            capture_ = entry->cameraCapture(startTimeout_, [this, alive = alive_.guard()](const QImage& image) {
                if (!alive) return;
                // A handler may stop following while it runs.
                std::vector<std::int64_t> ids;
                for (const auto& [id, handler] : handlers_) ids.push_back(id);
                for (const std::int64_t id : ids)
                    if (const auto found = handlers_.find(id); found != handlers_.end()) found->second(image);
            });
    }
    return capture_.get();
}

bool ModuleCameraCapture::configure() {
    CameraCapture* capture = made();
    return capture && capture->configure();
}

void ModuleCameraCapture::start(std::function<void(bool running)> done) {
    if (CameraCapture* capture = made()) {
        capture->start(std::move(done));
        return;
    }
    QTimer::singleShot(0, &context_, [done = std::move(done)] { done(false); });
}

void ModuleCameraCapture::stop() {
    if (capture_) capture_->stop();
}

bool ModuleCameraCapture::isRunning() const { return capture_ && capture_->isRunning(); }

Cancellable ModuleCameraCapture::frames(FrameHandler handler) {
    const std::int64_t id = nextHandler_++;
    handlers_.emplace(id, std::move(handler));
    return Cancellable([this, id, alive = alive_.guard()] {
        if (alive) handlers_.erase(id);
    });
}
