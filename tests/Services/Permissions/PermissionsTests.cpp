// The permission states read through a fake platform, and what each request does.

#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Permissions/Permissions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using P = OnboardingPermission;
using S = PermissionState;

class PermissionsTest : public ::testing::Test {
protected:
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    FakePrivacyAccess access;
    std::unique_ptr<Permissions> permissions = std::make_unique<Permissions>(access, defaults, queue);

    bool askedFlag() const { return defaults.object(Permissions::systemAudioAskedKey) == DefaultsValue(true); }
};

TEST_F(PermissionsTest, StatesReadEveryPermissionThroughItsMapping) {
    EXPECT_EQ(permissions->states(), (PermissionStates{{P::accessibility, S::notAsked},
                                                       {P::screenRecording, S::notAsked},
                                                       {P::systemAudio, S::notAsked},
                                                       {P::calendars, S::notAsked},
                                                       {P::camera, S::notAsked}}));
    access.accessibilityAccess = SessionAccess::granted;
    access.screenCaptureAccess = SessionAccess::refused;
    access.calendarAuthorization = AuthorizationStatus::writeOnly;
    access.cameraAuthorization = AuthorizationStatus::restricted;
    defaults.seed(Permissions::systemAudioAskedKey, true);
    EXPECT_EQ(permissions->states(), (PermissionStates{{P::accessibility, S::granted},
                                                       {P::screenRecording, S::denied},
                                                       {P::systemAudio, S::asked},
                                                       {P::calendars, S::denied},
                                                       {P::camera, S::denied}}));
    // A flag of another kind is not "asked".
    defaults.seed(Permissions::systemAudioAskedKey, 1);
    EXPECT_EQ(permissions->states().at(P::systemAudio), S::notAsked);
}

TEST_F(PermissionsTest, AccessibilityRequestAssignsTheAnswer) {
    EXPECT_FALSE(permissions->accessibilityGranted.value());
    permissions->request(P::accessibility);
    EXPECT_FALSE(permissions->accessibilityGranted.value());
    access.grantsOnRequest = true;
    permissions->request(P::accessibility);
    EXPECT_TRUE(permissions->accessibilityGranted.value());
    EXPECT_EQ(access.calls, (std::vector<std::string>{"requestAccessibility", "requestAccessibility"}));

    // Trusted from the start: the flag is true at creation.
    Permissions trusted(access, defaults, queue);
    EXPECT_TRUE(trusted.accessibilityGranted.value());
    access.accessibilityAccess = SessionAccess::notGranted;
    trusted.refreshAccessibility();
    EXPECT_FALSE(trusted.accessibilityGranted.value());
}

TEST_F(PermissionsTest, ScreenCaptureOpensItsSettingsOnlyWhenStillRefused) {
    permissions->request(P::screenRecording);
    EXPECT_EQ(access.calls, (std::vector<std::string>{"requestScreenCapture", "openSettings:Privacy_ScreenCapture"}));
    access.calls.clear();
    access.screenCaptureAccess = SessionAccess::granted;
    permissions->request(P::screenRecording);
    EXPECT_EQ(access.calls, (std::vector<std::string>{"requestScreenCapture"}));

    access.calls.clear();
    permissions->request(P::camera);
    permissions->openPrivacySettings(P::calendars);
    permissions->openAccessibilitySettings();
    EXPECT_EQ(access.calls, (std::vector<std::string>{"requestCameraAccess", "openSettings:Privacy_Calendars",
                                                      "openSettings:Privacy_Accessibility"}));
}

TEST_F(PermissionsTest, SystemAudioIsAskedOnceTheProbeRanOnTheMainQueue) {
    permissions->request(P::systemAudio);
    ASSERT_TRUE(queue.runUntil([&] { return askedFlag(); }, 10));
    EXPECT_EQ(access.probes.load(), 1);
    EXPECT_EQ(permissions->states().at(P::systemAudio), S::asked);
}

TEST_F(PermissionsTest, SystemAudioStaysNotAskedWhereNothingAsks) {
    access.systemAudioProbeSupported = false;
    permissions->request(P::systemAudio);
    queue.advance(1);
    EXPECT_EQ(access.probes.load(), 0);
    EXPECT_FALSE(defaults.contains(Permissions::systemAudioAskedKey));
}

// A sound server that lets every client set every stream's volume has nothing
// to ask: system audio is allowed, never "asked", and no probe runs.
TEST_F(PermissionsTest, SystemAudioIsAllowedWhereTheSoundServerIsOpen) {
    access.systemAudioOpen = true;
    access.systemAudioProbeSupported = false;
    EXPECT_EQ(permissions->states().at(P::systemAudio), S::granted);
    permissions->request(P::systemAudio);
    queue.advance(1);
    EXPECT_EQ(access.probes.load(), 0);
    EXPECT_EQ(permissions->states().at(P::systemAudio), S::granted);
    defaults.seed(Permissions::systemAudioAskedKey, true);  // left from an earlier run
    EXPECT_EQ(permissions->states().at(P::systemAudio), S::granted);
}

TEST_F(PermissionsTest, AProbeEndingAfterTheServiceWentWritesNothing) {
    permissions->request(P::systemAudio);
    permissions.reset();  // waits for the probe thread
    EXPECT_EQ(access.probes.load(), 1);
    queue.runDue();
    EXPECT_FALSE(defaults.contains(Permissions::systemAudioAskedKey));
}

}  // namespace
