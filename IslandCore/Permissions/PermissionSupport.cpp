#include "IslandCore/Permissions/PermissionSupport.h"

namespace PermissionSupport {

PermissionState fromSessionAccess(SessionAccess access) {
    switch (access) {
    case SessionAccess::granted: return PermissionState::granted;
    case SessionAccess::refused: return PermissionState::denied;
    case SessionAccess::notGranted: break;
    }
    return PermissionState::notAsked;
}

PermissionState fromAskedFlag(bool asked) { return asked ? PermissionState::asked : PermissionState::notAsked; }

PermissionState fromCalendarStatus(int64_t status) {
    switch (status) {
    case AuthorizationStatus::authorized: return PermissionState::granted;
    case AuthorizationStatus::restricted:
    case AuthorizationStatus::denied:
    case AuthorizationStatus::writeOnly: return PermissionState::denied;
    default: return PermissionState::notAsked;
    }
}

PermissionState fromCameraStatus(int64_t status) {
    switch (status) {
    case AuthorizationStatus::authorized: return PermissionState::granted;
    case AuthorizationStatus::restricted:
    case AuthorizationStatus::denied: return PermissionState::denied;
    default: return PermissionState::notAsked;
    }
}

std::string_view settingsAnchor(OnboardingPermission permission) {
    switch (permission) {
    case OnboardingPermission::accessibility: return "Privacy_Accessibility";
    case OnboardingPermission::screenRecording: return "Privacy_ScreenCapture";
    case OnboardingPermission::systemAudio: return "Privacy_AudioCapture";
    case OnboardingPermission::calendars: return "Privacy_Calendars";
    case OnboardingPermission::camera: return "Privacy_Camera";
    }
    return {};
}

}  // namespace PermissionSupport
