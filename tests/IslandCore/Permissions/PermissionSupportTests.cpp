#include "IslandCore/Permissions/OnboardingPermission.h"
#include "IslandCore/Permissions/PermissionSupport.h"

#include <gtest/gtest.h>

namespace {

using S = PermissionState;

TEST(PermissionSupportTest, PermissionsAndStatesKeepTheirRawNames) {
    const char* names[] = {"accessibility", "screenRecording", "systemAudio", "calendars", "camera"};
    for (size_t i = 0; i < kAllOnboardingPermissions.size(); ++i) {
        EXPECT_EQ(toString(kAllOnboardingPermissions[i]), names[i]);
        EXPECT_EQ(onboardingPermissionFromString(names[i]), kAllOnboardingPermissions[i]);
    }
    EXPECT_EQ(onboardingPermissionFromString("Camera"), std::nullopt);
    EXPECT_EQ(onboardingPermissionFromString("microphone"), std::nullopt);
    EXPECT_EQ(permissionStateFromString("notAsked"), S::notAsked);
    EXPECT_EQ(permissionStateFromString("not_asked"), std::nullopt);
}

TEST(PermissionSupportTest, StatusNumbersMapToStates) {
    const struct {
        int64_t status;
        S calendar;
        S camera;
    } cases[] = {
        {0, S::notAsked, S::notAsked},  {1, S::denied, S::denied},   {2, S::denied, S::denied},
        {3, S::granted, S::granted},    {4, S::denied, S::notAsked}, {5, S::notAsked, S::notAsked},
        {-1, S::notAsked, S::notAsked},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PermissionSupport::fromCalendarStatus(c.status), c.calendar) << c.status;
        EXPECT_EQ(PermissionSupport::fromCameraStatus(c.status), c.camera) << c.status;
    }
}

TEST(PermissionSupportTest, SessionAccessAndTheAskedFlag) {
    EXPECT_EQ(PermissionSupport::fromSessionAccess(SessionAccess::granted), S::granted);
    EXPECT_EQ(PermissionSupport::fromSessionAccess(SessionAccess::notGranted), S::notAsked);
    EXPECT_EQ(PermissionSupport::fromSessionAccess(SessionAccess::refused), S::denied);
    EXPECT_EQ(PermissionSupport::fromAskedFlag(true), S::asked);
    EXPECT_EQ(PermissionSupport::fromAskedFlag(false), S::notAsked);
}

TEST(PermissionSupportTest, EveryPermissionHasItsSettingsAnchor) {
    EXPECT_EQ(PermissionSupport::settingsAnchor(OnboardingPermission::accessibility), "Privacy_Accessibility");
    EXPECT_EQ(PermissionSupport::settingsAnchor(OnboardingPermission::screenRecording), "Privacy_ScreenCapture");
    EXPECT_EQ(PermissionSupport::settingsAnchor(OnboardingPermission::systemAudio), "Privacy_AudioCapture");
    EXPECT_EQ(PermissionSupport::settingsAnchor(OnboardingPermission::calendars), "Privacy_Calendars");
    EXPECT_EQ(PermissionSupport::settingsAnchor(OnboardingPermission::camera), "Privacy_Camera");
}

}  // namespace
