#include "Services/Permissions/Permissions.h"

#include "IslandCore/Permissions/PermissionSupport.h"
#include "Services/Calendar/CalendarService.h"

Permissions::Permissions(PrivacyAccess& access, UserDefaults& defaults, MainQueue& queue)
    : accessibilityGranted(access.accessibility() == SessionAccess::granted),
      access_(access),
      defaults_(defaults),
      queue_(queue) {}

Permissions::~Permissions() {
    alive_.expire();
    std::lock_guard lock(probesMutex_);
    for (std::thread& probe : probes_) probe.join();
}

PermissionStates Permissions::states() const {
    PermissionStates states;
    for (const OnboardingPermission p : kAllOnboardingPermissions) {
        switch (p) {
        case OnboardingPermission::accessibility:
            states[p] = PermissionSupport::fromSessionAccess(access_.accessibility());
            break;
        case OnboardingPermission::screenRecording:
            states[p] = PermissionSupport::fromSessionAccess(access_.screenCapture());
            break;
        case OnboardingPermission::systemAudio: {
            if (access_.systemAudioIsOpen()) {
                states[p] = PermissionState::granted;  // nothing to ask for
                break;
            }
            const auto flag = defaults_.object(systemAudioAskedKey);
            states[p] = PermissionSupport::fromAskedFlag(flag && flag->boolValue() && *flag->boolValue());
            break;
        }
        case OnboardingPermission::calendars:
            states[p] = PermissionSupport::fromCalendarStatus(calendarStatus());
            break;
        case OnboardingPermission::camera:
            states[p] = PermissionSupport::fromCameraStatus(access_.cameraStatus());
            break;
        }
    }
    return states;
}

void Permissions::request(OnboardingPermission permission) {
    switch (permission) {
    case OnboardingPermission::accessibility:
        accessibilityGranted.set(access_.requestAccessibility() == SessionAccess::granted);
        break;
    case OnboardingPermission::screenRecording:
        if (access_.requestScreenCapture() != SessionAccess::granted)
            open(PermissionSupport::settingsAnchor(OnboardingPermission::screenRecording));
        break;
    case OnboardingPermission::systemAudio: {
        if (!access_.supportsSystemAudioProbe()) break;
        // Raising the question may block; the flag is written whatever it answers.
        std::lock_guard lock(probesMutex_);
        probes_.emplace_back([this, alive = alive_.guard()] {
            access_.runSystemAudioProbe();
            queue_.post([this, alive] {
                if (alive) defaults_.set(systemAudioAskedKey, true);
            });
        });
        break;
    }
    case OnboardingPermission::calendars:
        if (calendar_) calendar_->requestAccess();
        break;
    case OnboardingPermission::camera: access_.requestCameraAccess(); break;
    }
}

int64_t Permissions::calendarStatus() const {
    // The calendar service knows whether the calendar server is up; without
    // one, the platform's own answer.
    if (!calendar_) return access_.calendarStatus();
    switch (calendar_->access.value()) {
    case CalendarService::Access::granted: return AuthorizationStatus::authorized;
    case CalendarService::Access::denied: return AuthorizationStatus::denied;
    case CalendarService::Access::unknown: break;
    }
    return AuthorizationStatus::notDetermined;
}

void Permissions::refreshAccessibility() {
    accessibilityGranted.set(access_.accessibility() == SessionAccess::granted);
}

std::optional<std::string> Permissions::refusalReason(OnboardingPermission permission) const {
    return access_.refusalReason(permission);
}

bool Permissions::canAsk(OnboardingPermission permission) const {
    return permission != OnboardingPermission::camera || access_.hasCamera();
}

bool Permissions::canOpenSettings() const { return access_.canOpenSettings(); }

void Permissions::openPrivacySettings(OnboardingPermission permission) {
    open(PermissionSupport::settingsAnchor(permission));
}

void Permissions::openAccessibilitySettings() {
    open(PermissionSupport::settingsAnchor(OnboardingPermission::accessibility));
}

void Permissions::open(std::string_view anchor) { access_.openSettings(anchor); }
