#include "Services/Quick/CleanModeController.h"

#include "IslandCore/Permissions/OnboardingPermission.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Services/Island/IslandCommands.h"
#include "Services/Permissions/Permissions.h"
#include "Services/Quick/CleanModeOverlays.h"

CleanModeController::CleanModeController(MainQueue& queue, InputGrab& grab, Permissions& permissions)
    : endsAt(queue.now()), queue_(queue), grab_(grab), permissions_(permissions) {}

CleanModeController::~CleanModeController() {
    if (active.value()) grab_.release();
    failsafe_.cancel();
}

void CleanModeController::start() {
    if (active.value()) return;
    permissions_.refreshAccessibility();
    if (!permissions_.accessibilityGranted.value()) {
        permissions_.request(OnboardingPermission::accessibility);
        permissions_.refreshAccessibility();
        return;
    }
    AliveToken::Guard alive = alive_.guard();
    const bool held = grab_.grab([this, alive](const InputGrab::Event& event) {
        if (alive) handle(event);
    });
    if (!held) {
        Log::app().error("clean mode: event tap failed");
        return;
    }
    // Armed before anything else can go wrong, so the input is never held for good.
    failsafe_ = queue_.postAfter(kFailsafeSeconds, [this, alive] {
        if (alive) stop();
    });
    unlock_ = EscapeUnlock(kRequiredEscapes, kMaxEscapeGap);
    escapes.set(0);
    swallowed_ = 0;
    endsAt.set(queue_.now().adding(kFailsafeSeconds));
    active.set(true);
    IslandCommands::shared().dismiss();
    if (overlays_) overlays_->show();
    Log::app().info("clean mode: on");
}

void CleanModeController::stop() {
    if (!active.value()) return;
    grab_.release();
    failsafe_.cancel();
    if (overlays_) overlays_->hide();
    active.set(false);
    Log::app().info("clean mode: off after %ld blocked events", swallowed_);
}

void CleanModeController::handle(const InputGrab::Event& event) {
    if (!active.value()) return;
    ++swallowed_;
    if (event.kind != InputGrab::Event::Kind::keyDown) return;
    if (unlock_.registerPress(event.keyCode, event.isRepeat, queue_.now())) {
        AliveToken::Guard alive = alive_.guard();
        queue_.post([this, alive] {
            if (alive) stop();
        });
    }
    escapes.set(unlock_.count());
}
