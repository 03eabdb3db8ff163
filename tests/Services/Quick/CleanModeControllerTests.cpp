#include "Services/Quick/CleanModeController.h"

#include "Platform/Fake/FakeInputGrab.h"
#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/IslandCommands.h"
#include "Services/Permissions/Permissions.h"
#include "Services/Quick/CleanModeOverlays.h"

#include <gtest/gtest.h>

namespace {

using Kind = InputGrab::Event::Kind;

class CountingOverlays final : public CleanModeOverlays {
public:
    void show() override { ++shown; }
    void hide() override { ++hidden; }
    int shown = 0;
    int hidden = 0;
};

class CleanModeTest : public ::testing::Test {
protected:
    CleanModeTest() {
        access.accessibilityAccess = SessionAccess::granted;
        clean.setOverlays(&overlays);
        IslandCommands::shared().dismiss = [this] { ++dismissed; };
    }
    ~CleanModeTest() override { IslandCommands::shared().dismiss = nullptr; }

    VirtualMainQueue queue;
    FakePrivacyAccess access;
    FakeUserDefaults defaults;
    Permissions permissions{access, defaults, queue};
    FakeInputGrab grab;
    CountingOverlays overlays;
    CleanModeController clean{queue, grab, permissions};
    int dismissed = 0;
};

TEST_F(CleanModeTest, BlocksEverythingAndFiveEscapesEndIt) {
    LogCapture log;
    clean.start();
    ASSERT_TRUE(clean.active.value());
    EXPECT_TRUE(grab.isHeld());
    EXPECT_EQ(overlays.shown, 1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(clean.endsAt.value(), queue.now().adding(300));

    for (int i = 0; i < 3; ++i) grab.send({Kind::mouseDown, -1, false});
    grab.send({Kind::scroll, -1, false});
    grab.send({Kind::scroll, -1, false});
    grab.key(Kind::keyUp, 0);
    grab.key(Kind::keyUp, 0);
    EXPECT_EQ(clean.escapes.value(), 0);  // none of these touch the count
    for (int i = 0; i < 5; ++i) {
        queue.advance(0.2);
        grab.key(Kind::keyDown, EscapeUnlock::kEscapeKeyCode);
    }
    EXPECT_EQ(clean.escapes.value(), 5);
    EXPECT_TRUE(clean.active.value());  // stopped after the event, not inside it
    queue.runDue();
    EXPECT_FALSE(clean.active.value());
    EXPECT_FALSE(grab.isHeld());
    EXPECT_EQ(overlays.hidden, 1);
    EXPECT_EQ(clean.escapes.value(), 5);  // kept until the next start
    EXPECT_EQ(log.messages("app"),
              (std::vector<std::string>{"clean mode: on", "clean mode: off after 12 blocked events"}));
    // Nothing is delivered any more, and the failsafe is gone.
    EXPECT_FALSE(grab.key(Kind::keyDown, 0));
    EXPECT_EQ(queue.pendingCount(), 0);
}

TEST_F(CleanModeTest, ModifiersReleasesAndClicksBetweenEscapesKeepTheRunAndOtherKeysRestartIt) {
    clean.start();
    grab.key(Kind::keyDown, 53);
    grab.key(Kind::flagsChanged, 56);
    grab.key(Kind::keyUp, 53);
    grab.send({Kind::mouseUp, -1, false});
    grab.key(Kind::keyDown, 53);
    EXPECT_EQ(clean.escapes.value(), 2);
    grab.key(Kind::keyDown, 53, true);  // held down: repeats do not count
    EXPECT_EQ(clean.escapes.value(), 2);
    grab.key(Kind::keyDown, 0);
    grab.key(Kind::keyDown, 53);
    EXPECT_EQ(clean.escapes.value(), 1);
    EXPECT_EQ(clean.swallowed(), 8);
}

TEST_F(CleanModeTest, WithoutInputTheFailsafeEndsItAfter300Seconds) {
    LogCapture log;
    clean.start();
    queue.advance(299.9);
    EXPECT_TRUE(clean.active.value());
    queue.advance(0.1);
    EXPECT_FALSE(clean.active.value());
    EXPECT_EQ(log.messages("app").back(), "clean mode: off after 0 blocked events");
}

TEST_F(CleanModeTest, StartingTwiceChangesNothingAndStopWhileOffDoesNothing) {
    clean.stop();
    EXPECT_EQ(grab.releases, 0);
    clean.start();
    const Date ends = clean.endsAt.value();
    queue.advance(10);
    clean.start();
    EXPECT_EQ(grab.grabs, 1);
    EXPECT_EQ(overlays.shown, 1);
    EXPECT_EQ(clean.endsAt.value(), ends);
}

TEST_F(CleanModeTest, AGrabThatCannotBeTakenLogsAndStaysOffHoldingNothing) {
    LogCapture log;
    grab.refusePointer = true;
    clean.start();
    EXPECT_FALSE(clean.active.value());
    EXPECT_FALSE(grab.keyboardHeld);  // the keyboard was let go again
    EXPECT_EQ(overlays.shown, 0);
    EXPECT_EQ(dismissed, 0);
    EXPECT_EQ(log.messages("app"), std::vector<std::string>{"clean mode: event tap failed"});
    EXPECT_EQ(queue.pendingCount(), 0);  // no failsafe left behind
}

TEST_F(CleanModeTest, WithoutAccessibilityTrustItAsksAndStaysOff) {
    access.accessibilityAccess = SessionAccess::notGranted;
    clean.start();
    EXPECT_FALSE(clean.active.value());
    EXPECT_EQ(grab.grabs, 0);
    EXPECT_EQ(access.calls, std::vector<std::string>{"requestAccessibility"});
    EXPECT_FALSE(permissions.accessibilityGranted.value());
    // Once trusted, the next start works.
    access.accessibilityAccess = SessionAccess::granted;
    clean.start();
    EXPECT_TRUE(clean.active.value());
}

}  // namespace
