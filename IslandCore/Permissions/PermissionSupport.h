#pragma once

// How the platform's readings become permission states. The readings keep the
// platform's own form (trust flags, authorisation status numbers) so the
// mapping is one table per permission.

#include "IslandCore/Permissions/PermissionState.h"

#include <cstdint>
#include <string_view>

// What the session says about a facility that is either open to Korvid or
// not (accessibility, screen capture). `refused` is a session that cannot
// give it at all, whatever the user does.
enum class SessionAccess { granted, notGranted, refused };

// Authorisation status numbers of calendars and the camera.
namespace AuthorizationStatus {
inline constexpr int64_t notDetermined = 0;
inline constexpr int64_t restricted = 1;
inline constexpr int64_t denied = 2;
inline constexpr int64_t authorized = 3;  // full access, for calendars
inline constexpr int64_t writeOnly = 4;  // calendars only
}  // namespace AuthorizationStatus

namespace PermissionSupport {

// granted → granted; not granted → notAsked (the platform tells no refusal);
// refused by the session → denied.
PermissionState fromSessionAccess(SessionAccess access);
// The system-audio flag: asked once → asked, else notAsked.
PermissionState fromAskedFlag(bool asked);
// 0 → notAsked; 1, 2, 4 → denied; 3 → granted; any other → notAsked.
PermissionState fromCalendarStatus(int64_t status);
// 0 → notAsked; 1, 2 → denied; 3 → granted; any other → notAsked.
PermissionState fromCameraStatus(int64_t status);

// The System Settings pane of a permission ("Privacy_Camera", …).
std::string_view settingsAnchor(OnboardingPermission permission);

}  // namespace PermissionSupport
