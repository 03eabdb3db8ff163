#include "Services/Camera/CameraService.h"

#include "IslandCore/Permissions/PermissionSupport.h"
#include "Platform/CameraCapture.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/PrivacyAccess.h"

CameraService::CameraService(MainQueue& queue, CameraCapture& capture, PrivacyAccess& access,
                             std::vector<Publisher<bool>> stopTriggers)
    : queue_(queue), capture_(capture), access_(access), stopTriggers_(std::move(stopTriggers)) {}

CameraService::~CameraService() {
    watching_.clear();
    if (capture_.isRunning()) capture_.stop();
}

void CameraService::checkForCamera() {
    const State now = state.value();
    if (now == State::off && !access_.hasCamera()) {
        noCamera_ = true;
        state.set(State::unavailable);
    } else if (now == State::unavailable && noCamera_ && access_.hasCamera()) {
        noCamera_ = false;
        state.set(State::off);
    }
}

void CameraService::start() {
    noCamera_ = false;
    const int64_t status = access_.cameraStatus();
    if (status == AuthorizationStatus::authorized) {
        run();
        return;
    }
    if (status != AuthorizationStatus::notDetermined) {
        state.set(State::denied);
        return;
    }
    state.set(State::starting);
    access_.requestCameraAccess();
    // The answer is read on the next turn. Still undetermined means nothing
    // refused the camera: run() then finds whether there is one.
    AliveToken::Guard alive = alive_.guard();
    queue_.post([this, alive] {
        if (!alive) return;
        const int64_t answer = access_.cameraStatus();
        if (answer == AuthorizationStatus::denied || answer == AuthorizationStatus::restricted)
            state.set(State::denied);
        else
            run();
    });
}

void CameraService::run() {
    if (!configured_) {
        if (!capture_.configure()) {
            state.set(State::unavailable);
            return;
        }
        configured_ = true;
    }
    state.set(State::starting);
    AliveToken::Guard alive = alive_.guard();
    const uint64_t stopsAtStart = stops_;
    capture_.start([this, alive, stopsAtStart](bool running) {
        if (!alive) return;
        if (stops_ != stopsAtStart) {
            // A stop came first: the camera stays off, even if it got going.
            if (capture_.isRunning()) capture_.stop();
            return;
        }
        if (!running) Log::app().info("camera: did not start");
        state.set(running ? State::running : State::unavailable);
    });
    watchStopTriggers();
}

void CameraService::watchStopTriggers() {
    if (!watching_.empty()) return;
    AliveToken::Guard alive = alive_.guard();
    for (const auto& trigger : stopTriggers_) {
        watching_.push_back(trigger.sink([this, alive](bool on) {
            if (!on) return;
            // Stopping cancels this very subscription: do it after the delivery.
            queue_.post([this, alive] {
                if (alive) stop();
            });
        }));
    }
}

void CameraService::stop() {
    watching_.clear();
    const State now = state.value();
    if (!capture_.isRunning() && now != State::starting && now != State::running) return;
    ++stops_;
    capture_.stop();
    state.set(State::off);
}

bool CameraService::canOpenPrivacySettings() const { return access_.canOpenSettings(); }

void CameraService::openPrivacySettings() { access_.openSettings("Privacy_Camera"); }

std::string_view CameraService::toString(State state) {
    switch (state) {
    case State::off: return "off";
    case State::starting: return "starting";
    case State::running: return "running";
    case State::denied: return "denied";
    case State::unavailable: return "unavailable";
    }
    return "off";
}
