// The sampling loop on the virtual clock: intervals, back-off, suspension,
// permission, statuses, alerts and the wing.

#include "Platform/Fake/LogCapture.h"
#include "tests/Services/Watch/WatchTestBench.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using RunState = WatchService::RunState;

class WatchServiceLoopTest : public ::testing::Test, protected WatchTestBench {
protected:
    WatchServiceLoopTest() {
        showWindow(1, "make");
        showWindow(2, "other", "files");
    }
};

TEST_F(WatchServiceLoopTest, EachWatchIsSampledAtItsOwnInterval) {
    RegionWatch fast = watchOf(1, WatchRule::pixelsChange(0.5), "Fast", 1.5);
    RegionWatch slow = watchOf(2, WatchRule::pixelsChange(0.5), "Slow", 10);
    slow.appBundleID = "files";
    service->add(fast);
    service->add(slow);
    service->setActive(true);
    queue.advance(30);
    // 30 s at 1.5 s gives about 20 samples, at 10 s about 3 (the first at once).
    EXPECT_NEAR(capturesOf(1), 21, 1);
    EXPECT_NEAR(capturesOf(2), 4, 1);
    EXPECT_EQ(statusOf(fast.id)->state, RunState::watching);
    EXPECT_EQ(statusOf(fast.id)->text, "watching");

    // An interval of 0 is due again at once, but passes are 0.2 s apart;
    // one that is not a number counts as 1.5 s.
    const struct {
        double interval;
        int64_t expected;
    } cases[] = {{0, 10}, {std::nan(""), 1}, {-4, 10}};
    for (const auto& c : cases) {
        service->remove(fast.id);
        service->remove(slow.id);
        fast.interval = c.interval;
        service->add(fast);
        queue.runDue();
        const int64_t before = capturesOf(1);
        queue.advance(2);
        EXPECT_NEAR(capturesOf(1) - before, c.expected, 1) << c.interval;
    }
}

TEST_F(WatchServiceLoopTest, AClosedWindowIsMissingAndRetriedLess) {
    const struct {
        double interval;
        double retry;
    } cases[] = {{1.5, 5}, {10, 30}};
    for (const auto& c : cases) {
        removeAllWatches();
        closeWindow(1);
        const RegionWatch watch = watchOf(1, WatchRule::textChanges(), "Gone", c.interval);
        service->add(watch);
        service->setActive(true);
        queue.runDue();
        ASSERT_TRUE(statusOf(watch.id));
        EXPECT_EQ(statusOf(watch.id)->state, RunState::missing);
        EXPECT_EQ(statusOf(watch.id)->text, "Window closed");
        const int64_t reads = windows.reads();
        queue.advance(c.retry - 0.1);
        EXPECT_EQ(windows.reads(), reads) << c.interval;
        queue.advance(0.2);
        EXPECT_EQ(windows.reads(), reads + 1) << c.interval;
    }

    // Found again under a new id and a title with the same beginning.
    showWindow(5, "Downloads - 4 items");
    removeAllWatches();
    RegionWatch renamed = watchOf(1, WatchRule::textChanges());
    renamed.windowTitle = "Downloads - 3 items";
    service->add(renamed);
    queue.runDue();
    EXPECT_EQ(statusOf(renamed.id)->state, RunState::watching);

    // Found, but not capturable (minimised): hidden.
    capture.removePicture(5);
    queue.advance(2);
    EXPECT_EQ(statusOf(renamed.id)->state, RunState::hidden);
    EXPECT_EQ(statusOf(renamed.id)->text, "Hidden");
}

TEST_F(WatchServiceLoopTest, TheWindowListIsReusedForTenSecondsWhileItHoldsTheWindow) {
    const RegionWatch watch = watchOf(1, WatchRule::pixelsChange(0.5), "Cached", 2.5);
    service->add(watch);
    service->setActive(true);
    queue.runDue();
    EXPECT_EQ(windows.reads(), 1);
    queue.advance(10);  // samples at 2.5, 5, 7.5 and exactly 10 s reuse the list
    EXPECT_EQ(windows.reads(), 1);
    queue.advance(2.5);
    EXPECT_EQ(windows.reads(), 2);

    // The window closes and another with its title opens: the list fetched
    // at 12.5 s still holds the old id, so up to 10 s later (samples at 15
    // and, backed off, 22.5 s) the watch finds the closed window and cannot
    // capture it.
    closeWindow(1);
    showWindow(7, "make");
    queue.advance(10);
    EXPECT_EQ(windows.reads(), 2);
    EXPECT_EQ(statusOf(watch.id)->state, RunState::hidden);
    // At 30 s a fresh list matches the title; the stored id stays 1, so every
    // later sample fetches the list again.
    queue.advance(7.5);
    EXPECT_EQ(windows.reads(), 3);
    EXPECT_EQ(statusOf(watch.id)->state, RunState::watching);
    queue.advance(2.5);
    EXPECT_EQ(windows.reads(), 4);
}

TEST_F(WatchServiceLoopTest, FiringPlaysASoundPostsTheAlertAndShowsTheWing) {
    LogCapture logs;
    recognizer.setDefaultText("Build DONE");
    const RegionWatch done = watchOf(1, WatchRule::textAppears("done"), "Build");
    service->add(done);
    service->setActive(true);
    queue.runDue();
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Hero"}));
    ASSERT_TRUE(shows("watch.alert"));
    const auto alert = center.activity("watch.alert");
    EXPECT_EQ(alert->sectionID, "watch");
    EXPECT_EQ(alert->leadingContent(),
              WingContent::icon("eye.trianglebadge.exclamationmark.fill", WingTint::systemGreen()));
    EXPECT_EQ(alert->trailingContent(), WingContent::text("Build", WingTint::systemGreen()));
    EXPECT_EQ(alert->wingWidth, 70);
    EXPECT_TRUE(statusOf(done.id)->matched);
    EXPECT_EQ(statusOf(done.id)->lastOCR, "Build DONE");

    ASSERT_TRUE(shows("watch"));
    const auto wing = center.activity("watch");
    EXPECT_EQ(wing->wingWidth, 56);
    EXPECT_EQ(wing->trailingContent(), WingContent::text("Build DONE", WingTint::primaryText()));
    EXPECT_EQ(wing->leadingContent(), WingContent::ring(std::nullopt, WingTint::accent(), "eye.fill"));

    // Still done: no second alert. The same pixels are not read again.
    queue.advance(10);
    EXPECT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(recognizer.recognizedSizes().size(), 1u);

    // Alerts disappear after 20 s; rearm fires again at the next sample.
    queue.advance(11);
    EXPECT_FALSE(shows("watch.alert"));
    service->rearm(done.id);
    EXPECT_FALSE(statusOf(done.id)->matched);
    queue.advance(1.5);
    EXPECT_EQ(sounds.played.size(), 2u);

    // A failure verdict alerts in red with the failure sound; a pixel rule never does.
    removeAllWatches();
    recognizer.setDefaultText("Tests FAILED");
    RegionWatch failing = watchOf(1, WatchRule::textMatches("fail"), "Tests");
    service->add(failing);
    queue.runDue();
    EXPECT_EQ(sounds.played.back(), "Basso");
    EXPECT_EQ(center.activity("watch.alert")->leadingContent(),
              WingContent::icon("xmark.octagon.fill", WingTint::systemRed()));
    RegionWatch pixels = watchOf(2, WatchRule::pixelsChange(0), "Pixels");
    pixels.appBundleID = "files";
    service->add(pixels);
    queue.runDue();
    EXPECT_EQ(sounds.played.back(), "Hero");
    EXPECT_EQ(center.activity("watch.alert")->trailingContent(), WingContent::text("Pixels", WingTint::systemGreen()));

    // Sound and alert off: the status changes, nothing else happens.
    removeAllWatches();
    center.end("watch.alert");
    const std::size_t played = sounds.played.size();
    RegionWatch quiet = watchOf(1, WatchRule::textChanges(), "Quiet");
    quiet.outcome = {false, false, WatchFollowUp::none()};
    service->add(quiet);
    queue.runDue();
    recognizer.setDefaultText("Changed");
    paint(1, 10);
    queue.advance(1.5);
    EXPECT_TRUE(statusOf(quiet.id)->matched);
    EXPECT_EQ(sounds.played.size(), played);
    EXPECT_FALSE(shows("watch.alert"));
}

TEST_F(WatchServiceLoopTest, TheWingShowsTheFirstWatchingWatch) {
    closeWindow(1);
    RegionWatch first = watchOf(1, WatchRule::textChanges(), "First");
    RegionWatch second = watchOf(2, WatchRule::textChanges(), "Second");
    second.appBundleID = "files";
    service->add(first);
    service->add(second);
    service->setActive(true);
    queue.runDue();
    ASSERT_TRUE(shows("watch"));
    // An empty status line shows an ellipsis.
    EXPECT_EQ(center.activity("watch")->trailingContent(), WingContent::text("\u2026", WingTint::primaryText()));
    recognizer.setDefaultText("first text");
    showWindow(1, "make");
    queue.advance(5);
    EXPECT_EQ(center.activity("watch")->trailingContent(), WingContent::text("first text", WingTint::primaryText()));

    // Disabling both ends the wing; so does leaving the section.
    service->toggle(first.id);
    EXPECT_EQ(center.activity("watch")->trailingContent(), WingContent::text("\u2026", WingTint::primaryText()));
    service->toggle(second.id);
    EXPECT_FALSE(shows("watch"));
    service->toggle(second.id);
    queue.runDue();
    EXPECT_TRUE(shows("watch"));
    service->setActive(false);
    EXPECT_FALSE(shows("watch"));
    const int64_t captures = capturesOf(2);
    queue.advance(30);
    EXPECT_EQ(capturesOf(2), captures);
}

TEST_F(WatchServiceLoopTest, LockSleepAndPermissionStopSampling) {
    recognizer.setDefaultText("done");
    const RegionWatch watch = watchOf(1, WatchRule::textAppears("done"));
    service->add(watch);
    service->setActive(true);
    queue.runDue();
    EXPECT_EQ(sounds.played.size(), 1u);

    lock.send(true);
    EXPECT_EQ(statusOf(watch.id)->state, RunState::paused);
    EXPECT_EQ(statusOf(watch.id)->text, "done");  // the last text stays
    EXPECT_FALSE(shows("watch"));
    const int64_t captures = capturesOf(1);
    queue.advance(30);
    EXPECT_EQ(capturesOf(1), captures);

    // Unlocked: sampled at once; the rule that already fired does not fire again.
    lock.send(false);
    queue.runDue();
    EXPECT_EQ(capturesOf(1), captures + 1);
    EXPECT_EQ(statusOf(watch.id)->state, RunState::watching);
    EXPECT_EQ(sounds.played.size(), 1u);

    // Asleep while locked: only both ending resumes.
    sleep.send(true);
    lock.send(true);
    sleep.send(false);
    EXPECT_EQ(statusOf(watch.id)->state, RunState::paused);
    lock.send(false);
    queue.runDue();
    EXPECT_EQ(statusOf(watch.id)->state, RunState::watching);

    // Leaving and re-joining keeps the evaluator: no second alert.
    service->setActive(false);
    service->setActive(true);
    queue.advance(3);
    EXPECT_EQ(sounds.played.size(), 1u);

    allowed = false;
    service->setActive(false);
    service->setActive(true);
    EXPECT_EQ(statusOf(watch.id)->state, RunState::noPermission);
    EXPECT_FALSE(service->hasPermission().value());
    const int64_t refused = capturesOf(1);
    queue.advance(30);
    EXPECT_EQ(capturesOf(1), refused);

    // Suspension comes first: a locked or sleeping session is paused, with or without permission.
    for (auto* suspension : {&lock, &sleep}) {
        suspension->send(true);
        EXPECT_EQ(statusOf(watch.id)->state, RunState::paused);
        suspension->send(false);
        EXPECT_EQ(statusOf(watch.id)->state, RunState::noPermission);
    }
}

TEST_F(WatchServiceLoopTest, ARemovedWatchLeavesNoPictureBehind) {
    recognizer.setDefaultText("done");
    const RegionWatch watch = watchOf(1, WatchRule::textAppears("done"));
    service->add(watch);
    service->setActive(true);
    queue.runDue();
    ASSERT_EQ(recognizer.recognizedSizes().size(), 1u);

    // Its last picture went with it: the same watch added back reads the same pixels anew.
    service->remove(watch.id);
    queue.runDue();
    service->add(watch);
    queue.runDue();
    EXPECT_EQ(recognizer.recognizedSizes().size(), 2u);
}

TEST_F(WatchServiceLoopTest, ASampleTakenBeforeAChangeIsDropped) {
    recognizer.setDefaultText("done");
    RegionWatch watch = watchOf(1, WatchRule::textAppears("done"));
    service->add(watch);
    service->setActive(true);
    holdScreenWork = true;
    queue.runDue();
    ASSERT_EQ(held.size(), 1u);

    // Edited while its window is captured: the old rule's sample must not count.
    watch.rule = WatchRule::textAppears("never");
    service->update(watch);
    holdScreenWork = false;
    release();
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(statusOf(watch.id)->text, "done");
    EXPECT_FALSE(statusOf(watch.id)->matched);

    // Removed or disabled while captured: nothing fires and no status comes back.
    service->remove(watch.id);
    for (const bool remove : {true, false}) {
        RegionWatch other = watchOf(1, WatchRule::textAppears("done"), "Other");
        service->add(other);
        holdScreenWork = true;
        queue.advance(2);
        ASSERT_FALSE(held.empty());
        if (remove)
            service->remove(other.id);
        else
            service->toggle(other.id);
        holdScreenWork = false;
        release();
        EXPECT_TRUE(sounds.played.empty()) << remove;
        EXPECT_FALSE(statusOf(other.id)) << remove;
        service->remove(other.id);
    }
}

}  // namespace
