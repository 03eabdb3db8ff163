// The context sampler: what each source contributes to the snapshot, and
// what triggers a new one.

#include "tests/Services/Profiles/ProfilesTestBench.h"

namespace {

using ProfilesTesting::ProfilesBench;

class ContextServiceTest : public ProfilesBench {
protected:
    ContextServiceTest() {
        makeContext();
        counter = context->snapshot.sink([this](const ContextSnapshot&) { ++published; });
    }
    const ContextSnapshot& now() const { return context->snapshot.value(); }

    void setMicrophone(const std::string& defaultSource, bool builtInRunning, bool usbRunning) {
        audio.update([&](AudioHardwareState& state) {
            state.available = true;
            AudioDeviceState builtIn, usb;
            builtIn.name = "builtin";
            builtIn.running = builtInRunning;
            usb.name = "usb";
            usb.running = usbRunning;
            state.sources = {builtIn, usb};
            state.defaultSource = defaultSource;
        });
        queue.runDue();
    }

    int published = 0;
    Cancellable counter;
};

TEST_F(ContextServiceTest, BeforeStartOnACAndNothingElse) {
    ContextSnapshot initial;
    initial.now = queue.now();
    EXPECT_EQ(now(), initial);
    EXPECT_TRUE(now().onAC);
}

TEST_F(ContextServiceTest, SamplesEverySource) {
    context->start();
    queue.runDue();
    EXPECT_FALSE(now().frontmostBundleID);
    EXPECT_FALSE(now().externalDisplay) << "the laptop panel alone";

    front("Code");
    EXPECT_EQ(now().frontmostBundleID, "code") << "by StartupWMClass";
    front("VLC");
    EXPECT_EQ(now().frontmostBundleID, "vlc") << "by id, ignoring case";
    EXPECT_EQ(now().frontmostCategory(), AppCategory::media);

    cameras.setInUse(true);
    EXPECT_TRUE(now().cameraInUse);

    screens.setScreens({FakeScreens::screen("eDP-1", 1, Rect(0, 0, 1920, 1080)),
                        FakeScreens::screen("HDMI-1", 2, Rect(1920, 0, 1920, 1080))});
    EXPECT_TRUE(now().externalDisplay);

    battery.set(BatteryReading{.percent = 50, .isCharging = false, .onAC = false});
    queue.runDue();
    EXPECT_FALSE(now().onAC);
    battery.set(std::nullopt);
    queue.runDue();
    EXPECT_TRUE(now().onAC) << "no battery counts as external power";

    mediaKind.set(MediaKind::unknown);
    playing.set(true);
    queue.runDue();
    EXPECT_TRUE(now().audioPlaying);
    EXPECT_FALSE(now().videoPlaying);
    mediaKind.set(MediaKind::video);
    queue.runDue();
    EXPECT_TRUE(now().videoPlaying);
    playing.set(false);
    queue.runDue();
    EXPECT_FALSE(now().videoPlaying || now().audioPlaying) << "a paused video";

    settings->calendarLeadMinutes.set(5);
    AgendaEvent meeting;
    meeting.id = "m";
    meeting.start = queue.now().adding(180);
    meeting.end = queue.now().adding(3600);
    events.set({meeting});
    queue.runDue();
    EXPECT_TRUE(now().calendarEventSoon);
    EXPECT_FALSE(now().calendarEventInProgress);
    queue.advance(240);
    context->refresh();
    EXPECT_TRUE(now().calendarEventSoon && now().calendarEventInProgress);
}

TEST_F(ContextServiceTest, OnlyTheDefaultMicrophoneCounts) {
    context->start();
    setMicrophone("builtin", false, true);
    EXPECT_FALSE(now().micInUse) << "another source records";
    const int before = published;
    setMicrophone("usb", false, true);
    EXPECT_TRUE(now().micInUse) << "the new default is already capturing";
    EXPECT_EQ(published, before + 1);
    // A change of something else of the sound server samples nothing.
    audio.update([](AudioHardwareState& state) { state.sinks.push_back(AudioDeviceState{}); });
    queue.runDue();
    EXPECT_EQ(published, before + 1);
    audio.update([](AudioHardwareState& state) { state.available = false; });
    queue.runDue();
    EXPECT_FALSE(now().micInUse) << "no sound server";
}

TEST_F(ContextServiceTest, EveryTriggerPublishesOnceAndTicksAreSingle) {
    context->start();
    context->start();
    queue.runDue();
    int before = published;
    front("Code");
    EXPECT_EQ(published, before + 1) << "one observation, installed once";
    before = published;
    battery.set(std::nullopt);  // nothing changes, a snapshot all the same
    queue.runDue();
    EXPECT_EQ(published, before + 1);

    before = published;
    context->setNeedsMinuteTicks(true);
    context->setNeedsMinuteTicks(true);
    queue.advance(70);
    EXPECT_EQ(published, before + 1) << "one timer";
    EXPECT_EQ(now().now, queue.now().adding(-10));
    context->setNeedsMinuteTicks(false);
    before = published;
    queue.advance(300);
    EXPECT_EQ(published, before);
    EXPECT_FALSE(context->isTicking());
}

}  // namespace
