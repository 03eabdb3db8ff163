#include "Platform/PrivacyAccess.h"

namespace {

class NoPrivacyAccess final : public PrivacyAccess {
public:
    SessionAccess accessibility() override { return SessionAccess::notGranted; }
    SessionAccess requestAccessibility() override { return SessionAccess::notGranted; }
    SessionAccess screenCapture() override { return SessionAccess::notGranted; }
    SessionAccess requestScreenCapture() override { return SessionAccess::notGranted; }
    bool supportsSystemAudioProbe() override { return false; }
    void runSystemAudioProbe() override {}
    int64_t calendarStatus() override { return AuthorizationStatus::notDetermined; }
    int64_t cameraStatus() override { return AuthorizationStatus::notDetermined; }
    bool hasCamera() override { return false; }
    void requestCameraAccess() override {}
    std::optional<std::string> refusalReason(OnboardingPermission) override { return std::nullopt; }
    bool canOpenSettings() override { return false; }
    bool openSettings(std::string_view) override { return false; }
};

}  // namespace

PrivacyAccess& PrivacyAccess::unavailable() {
    static NoPrivacyAccess none;
    return none;
}
