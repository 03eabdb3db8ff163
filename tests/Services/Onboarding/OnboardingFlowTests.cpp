// The first-run flow on a virtual clock over fake permissions.

#include "Platform/NotificationCenter.h"
#include "tests/Services/Onboarding/OnboardingTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using P = OnboardingPermission;
using S = PermissionState;
using Page = OnboardingPage;

class OnboardingFlowTest : public ::testing::Test, protected OnboardingTestEnvironment {
protected:
    OnboardingFlow& open() {
        flow = makeFlow();
        flow->appear();
        return *flow;
    }

    std::unique_ptr<OnboardingFlow> flow;
};

TEST_F(OnboardingFlowTest, OnlyTheMissingPermissionsGetPagesWithTheirPlace) {
    open();
    EXPECT_EQ(flow->page(), Page::welcome());
    EXPECT_EQ(flow->queue(), (std::vector<P>{P::calendars, P::camera}));
    EXPECT_EQ(flow->progress(), std::nullopt);

    flow->advance();
    EXPECT_EQ(flow->page(), Page::of(P::calendars));
    EXPECT_EQ(flow->progress(), std::pair(1, 2));
    flow->advance();
    EXPECT_EQ(flow->page(), Page::of(P::camera));
    EXPECT_EQ(flow->progress(), std::pair(2, 2));
    flow->advance();
    EXPECT_EQ(flow->page(), Page::done());
    flow->advance();
    EXPECT_EQ(flow->page(), Page::done());
}

TEST_F(OnboardingFlowTest, WithNothingMissingContinueGoesToTheSummary) {
    access.calendarAuthorization = AuthorizationStatus::authorized;
    access.cameraAuthorization = AuthorizationStatus::authorized;
    open();
    EXPECT_TRUE(flow->queue().empty());
    flow->advance();
    EXPECT_EQ(flow->page(), Page::done());
}

TEST_F(OnboardingFlowTest, TheQueueIsFixedByTheFirstReading) {
    access.cameraAuthorization = AuthorizationStatus::denied;  // denied still gets its page
    open();
    EXPECT_EQ(flow->queue(), (std::vector<P>{P::calendars, P::camera}));
    access.calendarAuthorization = AuthorizationStatus::authorized;
    access.accessibilityAccess = SessionAccess::notGranted;
    flow->appear();
    queue.advance(1);
    EXPECT_EQ(flow->queue(), (std::vector<P>{P::calendars, P::camera}));
    // Granted outside the window after the queue was fixed: the page is still
    // shown, done, and does not move on by itself.
    flow->advance();
    EXPECT_EQ(flow->page(), Page::of(P::calendars));
    EXPECT_EQ(flow->state(P::calendars), S::granted);
    queue.advance(5);
    EXPECT_EQ(flow->page(), Page::of(P::calendars));
}

TEST_F(OnboardingFlowTest, SkipAllShowsTheSummaryAndOnlyStartWritesTheFlag) {
    open();
    flow->advance();
    flow->skipAll();
    EXPECT_EQ(flow->page(), Page::done());
    EXPECT_FALSE(defaults.contains(OnboardingFlow::completedKey));
    EXPECT_FALSE(OnboardingFlow::isCompleted(defaults));
    EXPECT_EQ(closes, 0);

    flow->finish();
    EXPECT_TRUE(OnboardingFlow::isCompleted(defaults));
    EXPECT_EQ(closes, 1);
}

TEST_F(OnboardingFlowTest, APageMovesOnAfterThePollThatSeesTheGrant) {
    open();
    flow->advance();
    flow->advance();
    ASSERT_EQ(flow->page(), Page::of(P::camera));
    flow->ask();
    EXPECT_TRUE(flow->wasRequested(P::camera));
    EXPECT_EQ(access.calls, (std::vector<std::string>{"requestCameraAccess"}));

    queue.advance(0.5);
    access.cameraAuthorization = AuthorizationStatus::authorized;
    queue.advance(0.5);  // the poll at 1 s sees it
    EXPECT_EQ(flow->state(P::camera), S::granted);
    queue.advance(0.79);
    EXPECT_EQ(flow->page(), Page::of(P::camera));
    queue.advance(0.01);
    EXPECT_EQ(flow->page(), Page::done());
}

TEST_F(OnboardingFlowTest, TheDelayedAdvanceDoesNothingOnceTheUserMovedOn) {
    access.screenCaptureAccess = SessionAccess::notGranted;
    open();
    ASSERT_EQ(flow->queue(), (std::vector<P>{P::screenRecording, P::calendars, P::camera}));
    flow->advance();
    access.screenCaptureAccess = SessionAccess::granted;
    queue.advance(1);  // the poll sees the grant; the advance is due at 1.8 s
    flow->advance();  // the user presses "Next" first
    ASSERT_EQ(flow->page(), Page::of(P::calendars));
    queue.advance(2);
    EXPECT_EQ(flow->page(), Page::of(P::calendars));  // the calendars page was not skipped
}

TEST_F(OnboardingFlowTest, AccessibilityTurnsTheMirrorOnFirstAndRefreshesTheTrustAtOnce) {
    access.accessibilityAccess = SessionAccess::notGranted;
    open();
    flow->advance();
    ASSERT_EQ(flow->page(), Page::of(P::accessibility));
    EXPECT_TRUE(flow->mirrorNotifications());

    size_t callsWhenSwitched = 99;
    Cancellable watch = settings.notificationMirror.publisher().sink([&](bool on) {
        if (on) callsWhenSwitched = access.calls.size();
    });
    flow->ask();
    EXPECT_TRUE(settings.notificationMirror.value());
    EXPECT_EQ(callsWhenSwitched, 0u);  // before the request
    EXPECT_EQ(access.calls, (std::vector<std::string>{"requestAccessibility"}));

    access.accessibilityAccess = SessionAccess::granted;
    queue.advance(1);
    EXPECT_TRUE(permissions.accessibilityGranted.value());  // refreshed with the poll, not 0.8 s later
    EXPECT_EQ(flow->page(), Page::of(P::accessibility));
    queue.advance(0.8);
    EXPECT_EQ(flow->page(), Page::of(P::calendars));
}

TEST_F(OnboardingFlowTest, AnUntickedMirrorBoxLeavesTheSettingAlone) {
    access.accessibilityAccess = SessionAccess::notGranted;
    open();
    flow->advance();
    flow->setMirrorNotifications(false);
    flow->ask();
    EXPECT_FALSE(settings.notificationMirror.value());
    EXPECT_FALSE(defaults.contains("NotificationMirror"));
}

TEST_F(OnboardingFlowTest, SystemAudioCountsAsDoneOnceAsked) {
    defaults.remove(Permissions::systemAudioAskedKey);
    open();
    ASSERT_EQ(flow->queue().front(), P::systemAudio);
    flow->advance();
    flow->ask();
    ASSERT_TRUE(queue.runUntil([&] { return defaults.contains(Permissions::systemAudioAskedKey); }, 10));
    queue.advance(1);
    EXPECT_EQ(flow->state(P::systemAudio), S::asked);
    queue.advance(0.8);
    EXPECT_EQ(flow->page(), Page::of(P::calendars));
}

TEST_F(OnboardingFlowTest, TheDebugNotificationMovesOnOrSkipsAll) {
    open();
    notifications.post(OnboardingFlow::debugNotification);
    queue.runDue();
    EXPECT_EQ(flow->page(), Page::of(P::calendars));
    notifications.post(OnboardingFlow::debugNotification, "other");
    queue.runDue();
    EXPECT_EQ(flow->page(), Page::of(P::camera));
    notifications.post(OnboardingFlow::debugNotification, "skipall");
    queue.runDue();
    EXPECT_EQ(flow->page(), Page::done());
    notifications.post(OnboardingFlow::debugNotification);
    queue.runDue();
    EXPECT_EQ(flow->page(), Page::done());

    // A flow that is gone no longer listens, and its timer stops.
    flow.reset();
    notifications.post(OnboardingFlow::debugNotification);
    queue.advance(2);
    EXPECT_EQ(queue.pendingCount(), 0);
}

}  // namespace
