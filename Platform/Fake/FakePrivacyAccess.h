#pragma once

// Privacy access whose answers the test sets, and which records the requests
// it was given. Requests change nothing unless the test says what they grant
// (`grantsOnRequest`).

#include "Platform/PrivacyAccess.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

class FakePrivacyAccess final : public PrivacyAccess {
public:
    SessionAccess accessibilityAccess = SessionAccess::notGranted;
    SessionAccess screenCaptureAccess = SessionAccess::notGranted;
    bool systemAudioProbeSupported = true;
    bool systemAudioOpen = false;  // true: as on Linux, no permission to ask for
    int64_t calendarAuthorization = AuthorizationStatus::notDetermined;
    int64_t cameraAuthorization = AuthorizationStatus::notDetermined;
    bool cameraPresent = true;
    std::map<OnboardingPermission, std::string> reasons;
    bool settingsAvailable = true;
    // When true, a request for accessibility or screen capture grants it.
    bool grantsOnRequest = false;

    std::vector<std::string> calls;  // "requestAccessibility", "openSettings:Privacy_Camera", …
    std::atomic<int> probes{0};  // system-audio probes run (from any thread)

    SessionAccess accessibility() override { return accessibilityAccess; }
    SessionAccess requestAccessibility() override {
        calls.push_back("requestAccessibility");
        if (grantsOnRequest) accessibilityAccess = SessionAccess::granted;
        return accessibilityAccess;
    }
    SessionAccess screenCapture() override { return screenCaptureAccess; }
    SessionAccess requestScreenCapture() override {
        calls.push_back("requestScreenCapture");
        if (grantsOnRequest) screenCaptureAccess = SessionAccess::granted;
        return screenCaptureAccess;
    }
    bool supportsSystemAudioProbe() override { return systemAudioProbeSupported; }
    void runSystemAudioProbe() override { ++probes; }
    bool systemAudioIsOpen() override { return systemAudioOpen; }
    int64_t calendarStatus() override { return calendarAuthorization; }
    int64_t cameraStatus() override { return cameraAuthorization; }
    bool hasCamera() override { return cameraPresent; }
    void requestCameraAccess() override { calls.push_back("requestCameraAccess"); }
    std::optional<std::string> refusalReason(OnboardingPermission permission) override {
        const auto it = reasons.find(permission);
        if (it == reasons.end()) return std::nullopt;
        return it->second;
    }
    bool canOpenSettings() override { return settingsAvailable; }
    bool openSettings(std::string_view anchor) override {
        calls.push_back("openSettings:" + std::string(anchor));
        return settingsAvailable;
    }
};
