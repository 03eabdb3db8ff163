#pragma once

// Korvid's access to what the desktop guards: reading other applications'
// notifications and posting keystrokes (accessibility), reading the screen,
// turning one application's sound down (system audio), the calendars and
// the camera. Readings keep the platform's form: a session answer for
// accessibility and screen capture, authorisation status numbers for
// calendars and the camera (see PermissionSupport). Nothing here prompts
// unless its name says request.
//
// Backends: LinuxPrivacyAccess (Platform/Linux) in the application,
// FakePrivacyAccess in tests. Main thread, except runSystemAudioProbe.

#include "IslandCore/Permissions/OnboardingPermission.h"
#include "IslandCore/Permissions/PermissionSupport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class PrivacyAccess {
public:
    virtual ~PrivacyAccess() = default;

    virtual SessionAccess accessibility() = 0;
    // Asks for accessibility (showing the desktop's prompt where it has one)
    // and answers the access as it is now.
    virtual SessionAccess requestAccessibility() = 0;

    virtual SessionAccess screenCapture() = 0;
    // Asks for screen capture and answers whether it is allowed now.
    virtual SessionAccess requestScreenCapture() = 0;

    // Whether this system asks at all before an application's sound is
    // re-played; runSystemAudioProbe raises that question and may block, so
    // it is called off the main thread.
    virtual bool supportsSystemAudioProbe() = 0;
    virtual void runSystemAudioProbe() = 0;
    // Whether every application's sound may be turned down without any
    // permission (the sound server lets each of its clients set every
    // stream's volume): there is then nothing to ask for, and none is missing.
    virtual bool systemAudioIsOpen() = 0;

    // AuthorizationStatus numbers.
    virtual int64_t calendarStatus() = 0;
    virtual int64_t cameraStatus() = 0;
    // Whether there is a camera at all; without one it cannot be allowed.
    virtual bool hasCamera() = 0;
    // Asks for the camera; the answer is read later through cameraStatus().
    virtual void requestCameraAccess() = 0;

    // Why a permission cannot be had here, in a sentence for the user; none
    // when nothing is known.
    virtual std::optional<std::string> refusalReason(OnboardingPermission permission) = 0;

    // Whether the desktop has a settings application Korvid can open, and
    // opening it (at the pane named by `anchor` where it can). Returns
    // whether it was started.
    virtual bool canOpenSettings() = 0;
    virtual bool openSettings(std::string_view anchor) = 0;
};
