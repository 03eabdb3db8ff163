// The music section over a scripted now-playing service, a centre of its own
// and the settings: when the media wing is posted and ended, and what
// activation starts and stops.

#include "Services/Music/MusicModule.h"

#include "Platform/Fake/FakeUserDefaults.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Music/NowPlayingTestBench.h"

namespace {

class MusicModuleTest : public NowPlayingTestBench {
protected:
    void SetUp() override {
        NowPlayingTestBench::SetUp();
        make();
        module = std::make_unique<MusicModule>(MusicModule::Services{*service, centre});
    }
    void TearDown() override {
        module->setActive(false);
        module.reset();
        NowPlayingTestBench::TearDown();
    }

    void play() {
        children.emit(state());
        queue.runDue();
    }
    LiveActivityRef wing() const { return centre.activity("music"); }

    FakeUserDefaults defaults;
    SettingsStore settings{defaults, std::filesystem::temp_directory_path()};
    ScopedShared<SettingsStore> settingsShared{settings};
    LiveActivityCenter centre{queue};
    std::unique_ptr<MusicModule> module;
};

TEST_F(MusicModuleTest, TheWingFollowsMediaWhileActive) {
    module->setActive(true);
    ASSERT_EQ(children.children.size(), 1u);
    EXPECT_FALSE(wing());
    play();
    ASSERT_TRUE(wing());
    EXPECT_EQ(wing()->sectionID, "music");
    EXPECT_EQ(wing()->wingWidth, 40);
    EXPECT_FALSE(wing()->onTap);
    EXPECT_EQ(wing()->leadingContent(), WingContent::custom("music.left"));
    EXPECT_EQ(wing()->trailingContent(), WingContent::custom("music.right"));
    ASSERT_EQ(centre.current().value(), wing());
    // Priority 40 and kept: an hour later it is still there.
    queue.advance(3600);
    EXPECT_TRUE(wing());

    // A change that keeps the condition and the width posts nothing.
    const auto first = wing();
    settings.musicLeftWing.set(MusicLeftWing::appIcon);
    EXPECT_EQ(wing(), first);
    // The elapsed time gets a wing as wide as its longest text, "9:59:59" with
    // the wing text's margins, posted again; the bars get their 40 points back.
    const auto previous = WingMetrics::setTextMeasure([](std::string_view text) { return 7.0 * double(text.size()); });
    settings.musicRightWing.set(MusicRightWing::elapsed);
    ASSERT_TRUE(wing());
    EXPECT_NE(wing(), first);
    EXPECT_EQ(wing()->wingWidth, WingMetrics::wingWidth("9:59:59", 40, 90));
    EXPECT_EQ(wing()->wingWidth, 7 * 7 + 20);
    EXPECT_EQ(wing()->trailingContent(), WingContent::custom("music.right"));
    ASSERT_EQ(centre.current().value(), wing());
    settings.musicRightWing.set(MusicRightWing::equalizer);
    EXPECT_EQ(wing()->wingWidth, 40);
    settings.musicRightWing.set(MusicRightWing::elapsed);
    WingMetrics::setTextMeasure(previous);

    // Both sides none ends it; one side back posts it at once.
    settings.musicLeftWing.set(MusicLeftWing::none);
    EXPECT_TRUE(wing());
    settings.musicRightWing.set(MusicRightWing::none);
    EXPECT_FALSE(wing());
    settings.musicRightWing.set(MusicRightWing::equalizer);
    EXPECT_TRUE(wing());

    // The user's switch.
    settings.musicLiveActivity.set(false);
    EXPECT_FALSE(wing());
    settings.musicLiveActivity.set(true);
    EXPECT_TRUE(wing());

    // Media stops: ended once the service's grace time is over.
    children.emit(state({{"playing", false}, {"rate", 0}}));
    queue.advance(NowPlayingService::kPausedInactiveDelay);
    EXPECT_FALSE(wing());
}

TEST_F(MusicModuleTest, ActivatingTwiceStartsOnceAndKeepsOneWing) {
    module->setActive(true);
    play();
    const auto first = wing();
    module->setActive(true);
    EXPECT_EQ(children.children.size(), 1u) << "a running service is not started again";
    ASSERT_TRUE(wing());
    EXPECT_NE(wing(), first) << "the new subscription posts its first value again";
    EXPECT_EQ(centre.activities().size(), 1u);
    // The old subscription is gone: one change, one post.
    settings.musicLiveActivity.set(false);
    settings.musicLiveActivity.set(true);
    EXPECT_EQ(centre.activities().size(), 1u);
}

TEST_F(MusicModuleTest, DeactivationCancelsEndsThenStops) {
    module->setActive(true);
    play();
    ASSERT_TRUE(wing());
    std::vector<std::string> order;
    auto snapshots = service->snapshot().publisher().sink([&](const auto& snapshot) {
        if (!snapshot) order.push_back("stopped");
    });
    auto current = centre.current().publisher().sink([&](const LiveActivityRef& activity) {
        if (!activity) order.push_back("ended");
    });
    order.clear();
    module->setActive(false);
    EXPECT_EQ(order, (std::vector<std::string>{"ended", "stopped"}));
    EXPECT_FALSE(service->isRunning());
    EXPECT_TRUE(children.last().stopped);

    // The subscription is gone: settings changes post nothing.
    settings.musicLiveActivity.set(false);
    settings.musicLiveActivity.set(true);
    EXPECT_FALSE(wing());
    module->setActive(false);  // again: nothing to stop
    EXPECT_FALSE(service->isRunning());
}

TEST_F(MusicModuleTest, TheReadOnlyFallbackStillShowsTheWing) {
    configuration.adapter.library = folder_ / "lib/missing.so";
    module.reset();
    make();
    module = std::make_unique<MusicModule>(MusicModule::Services{*service, centre});
    module->setActive(true);
    EXPECT_EQ(service->source().value(), NowPlayingService::Source::notifications);
    EXPECT_FALSE(wing());
    notifications.post(PlayerNotificationSupport::spotify, {{"Player State", "Playing"}, {"Name", "Tune"}});
    queue.runDue();
    EXPECT_TRUE(wing());
}

// A stored choice that is not exactly one of the raw values reads as the default.
TEST(MusicWingSettingsTest, UnknownStoredChoicesReadAsTheDefaults) {
    FakeUserDefaults defaults;
    defaults.seed("MusicLeftWing", std::string("appicon"));
    defaults.seed("MusicRightWing", std::string("none"));
    SettingsStore settings(defaults, std::filesystem::temp_directory_path());
    EXPECT_EQ(settings.musicLeftWing.value(), MusicLeftWing::artwork);
    EXPECT_EQ(settings.musicRightWing.value(), MusicRightWing::none);
}

}  // namespace
