// The live equalizer over a scripted now-playing service, a scripted sound
// server and taps the test completes, on the virtual clock: when a tap is
// built, kept and dropped, and how band powers become levels.

#include "Services/Music/LiveEqualizer.h"

#include "Platform/Fake/FakeAppAudioTaps.h"
#include "Platform/Fake/FakeAudioHardware.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Music/NowPlayingTestBench.h"

namespace {

using nlohmann::json;
using Levels = std::optional<std::vector<float>>;

AudioStreamState stream(uint32_t index, const std::string& binary, int64_t pid, bool corked = false) {
    AudioStreamState s;
    s.index = index;
    s.properties = {{"application.process.binary", binary}, {"application.process.id", std::to_string(pid)}};
    s.corked = corked;
    return s;
}

class LiveEqualizerTest : public NowPlayingTestBench {
protected:
    void SetUp() override {
        NowPlayingTestBench::SetUp();
        started();
        audio.update([](AudioHardwareState& state) {
            state.available = true;
            state.streams = {stream(7, "spotify", 4242), stream(9, "rhythmbox", 5151), stream(3, "spotify", 4242)};
        });
        equalizer = std::make_unique<LiveEqualizer>(LiveEqualizer::Backends{queue, settings, *service, audio, taps});
    }
    void TearDown() override {
        subscription.cancel();
        equalizer.reset();
        NowPlayingTestBench::TearDown();
    }

    void play(const std::string& app, bool playing = true, json more = json::object()) {
        json members = {{"bundleId", app},
                        {"pid", app == "rhythmbox" ? 5151 : 4242},
                        {"playing", playing},
                        {"rate", playing ? 1 : 0}};
        for (auto& [key, value] : more.items()) members[key] = value;
        children.emit(state(members));
    }
    void attach() {
        subscription = equalizer->subscribe([this](const Levels& levels) { seen.push_back(levels); });
    }
    // Starts spotify, attaches, waits out the debounce and completes the build.
    FakeAppAudioTaps::Tap* tapping() {
        play("spotify");
        attach();
        queue.advance(LiveEqualizer::kDebounce);
        EXPECT_EQ(taps.builds.size(), 1u);
        return taps.succeed(0);
    }
    void tick() { queue.advance(LiveEqualizer::kTickInterval); }
    static void fill(LevelBox& box, float power, float peak) {
        for (auto& band : box.bands) band = power;
        box.raisePeak(peak);
    }

    FakeUserDefaults defaults;
    SettingsStore settings{defaults, std::filesystem::temp_directory_path()};
    FakeAudioHardware audio{queue};
    FakeAppAudioTaps taps;
    std::unique_ptr<LiveEqualizer> equalizer;
    Cancellable subscription;
    std::vector<Levels> seen;
};

TEST_F(LiveEqualizerTest, TheFirstSubscriberStartsTheWatchAndTheNewestPlayingStreamIsTapped) {
    play("spotify");
    queue.advance(5);
    EXPECT_TRUE(taps.builds.empty()) << "nobody watches yet";
    attach();
    EXPECT_EQ(seen, std::vector<Levels>{std::nullopt}) << "the current value at once";
    queue.advance(0.29);
    EXPECT_TRUE(taps.builds.empty());
    queue.advance(0.01);
    ASSERT_EQ(taps.builds.size(), 1u);
    EXPECT_EQ(taps.builds[0].stream, 7u) << "the newest of the application's streams";
    EXPECT_TRUE(equalizer->isStarting());
    taps.succeed(0);
    EXPECT_TRUE(equalizer->hasTap());
    EXPECT_EQ(equalizer->tapApp(), "spotify");
    EXPECT_EQ(logs.messages("app"), std::vector<std::string>{"equalizer: listening to spotify"});

    // More snapshots of the same application keep the tap.
    play("spotify", true, {{"elapsed", 120}});
    queue.advance(1);
    EXPECT_EQ(taps.builds.size(), 1u);
}

TEST_F(LiveEqualizerTest, LevelsRiseFastFallSlowlyAndGoAfterFortyFiveQuietTicks) {
    auto* tap = tapping();
    fill(tap->box(), 1.0f, 0.5f);
    tick();
    ASSERT_TRUE(equalizer->levels.value());
    EXPECT_FLOAT_EQ(equalizer->levels.value()->at(0), 0.6f);
    fill(tap->box(), 1.0f, 0.5f);
    tick();
    EXPECT_FLOAT_EQ(equalizer->levels.value()->at(0), 0.84f);
    for (int i = 0; i < 40; ++i) {
        fill(tap->box(), 1.0f, 0.5f);
        tick();
    }
    ASSERT_FLOAT_EQ(equalizer->currentLevels()[0], 1.0f);
    // A silent band falls to 0.82 in one tick (power 0 is level 0).
    fill(tap->box(), 0.0f, 0.5f);
    tick();
    EXPECT_FLOAT_EQ(equalizer->levels.value()->at(0), 0.82f);

    // Quiet: live for 44 more ticks, absent at the 45th.
    for (int i = 0; i < 44; ++i) tick();
    EXPECT_TRUE(equalizer->isLive());
    EXPECT_TRUE(equalizer->levels.value());
    tick();
    EXPECT_FALSE(equalizer->isLive());
    EXPECT_EQ(equalizer->levels.value(), std::nullopt);
    EXPECT_EQ(equalizer->currentLevels(), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(seen.back(), std::nullopt);
    // The first audible sample brings them back.
    fill(tap->box(), 0.01f, 0.002f);
    tick();
    EXPECT_TRUE(equalizer->isLive());
    EXPECT_FLOAT_EQ(equalizer->levels.value()->at(3), 0.6f) << "-20 dB is the top of the scale";
}

TEST_F(LiveEqualizerTest, OffPausedOrVideoMeansNoTap) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"setting off", [this] { settings.musicLiveEqualizer.set(false); }},
        {"paused", [this] { play("spotify", false); }},
        {"video", [this] { play("org.videolan.VLC"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.musicLiveEqualizer.set(true);
        equalizer = std::make_unique<LiveEqualizer>(LiveEqualizer::Backends{queue, settings, *service, audio, taps});
        taps.builds.clear();
        taps.events.clear();
        auto* tap = tapping();
        fill(tap->box(), 1.0f, 0.5f);
        tick();
        EXPECT_TRUE(equalizer->isLive());
        c.change();
        queue.advance(LiveEqualizer::kDebounce);
        EXPECT_FALSE(equalizer->hasTap());
        EXPECT_EQ(taps.events, (std::vector<std::string>{"build 7", "stop 7"}));
        EXPECT_EQ(equalizer->levels.value(), std::nullopt) << "the bars go back to their pulse";
        EXPECT_EQ(taps.builds.size(), 1u);
        subscription.cancel();
    }
}

TEST_F(LiveEqualizerTest, SwitchingApplicationsStopsTheOldTapBeforeTheNewBuild) {
    tapping();
    play("rhythmbox");
    queue.advance(LiveEqualizer::kDebounce);
    EXPECT_EQ(taps.events, (std::vector<std::string>{"build 7", "stop 7", "build 9"}));
    taps.succeed(1);
    EXPECT_EQ(equalizer->tapApp(), "rhythmbox");
}

TEST_F(LiveEqualizerTest, ABuildThatEndsAfterThePauseIsDiscarded) {
    play("spotify");
    attach();
    queue.advance(LiveEqualizer::kDebounce);
    ASSERT_EQ(taps.builds.size(), 1u);
    play("spotify", false);
    queue.advance(LiveEqualizer::kDebounce);
    taps.succeed(0);
    EXPECT_FALSE(equalizer->hasTap());
    EXPECT_EQ(taps.events, (std::vector<std::string>{"build 7", "stop 7"}));

    // Discarded while playing resumed for another application: one more look builds for it.
    play("spotify");
    queue.advance(LiveEqualizer::kDebounce);
    ASSERT_EQ(taps.builds.size(), 2u);
    play("rhythmbox");
    taps.succeed(1);  // before the debounce noticed the switch
    EXPECT_EQ(taps.builds.size(), 3u);
    EXPECT_EQ(taps.builds[2].stream, 9u);
}

TEST_F(LiveEqualizerTest, TheTapFollowsTheApplicationsStreams) {
    const auto setStreams = [this](std::vector<AudioStreamState> streams) {
        audio.update([streams](AudioHardwareState& state) { state.streams = streams; });
    };
    const auto onSink = [](AudioStreamState s, uint32_t sink) {
        s.sink = sink;
        return s;
    };
    FakeAppAudioTaps::Tap* tap = tapping();
    ASSERT_EQ(equalizer->tapStream(), 7u);
    const struct {
        const char* name;
        std::function<void()> change;
        uint32_t rebuiltOn;
    } changes[] = {
        // The player opened the next file at another rate: a new stream, the old one gone.
        {"the stream is replaced",
         [&] {
             setStreams({stream(21, "spotify", 4242), stream(9, "rhythmbox", 5151)});
         },
         21},
        // Moved by the user, or along with the default output: the same stream on another sink.
        {"the stream is moved", [&] { setStreams({onSink(stream(21, "spotify", 4242), 2)}); }, 21},
        {"another stream starts",
         [&] {
             setStreams({onSink(stream(21, "spotify", 4242), 2), stream(30, "spotify", 4242)});
         },
         30},
        // The sound server dropped the capture on its own.
        {"the capture fails", [&] { tap->fail(); }, 30},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        const size_t builds = taps.builds.size();
        const uint32_t before = *equalizer->tapStream();
        c.change();
        queue.advance(LiveEqualizer::kDebounce);
        ASSERT_EQ(taps.builds.size(), builds + 1) << testing::PrintToString(taps.events);
        EXPECT_EQ(taps.events.end()[-2], "stop " + std::to_string(before)) << "the old tap is stopped first";
        EXPECT_EQ(taps.builds.back().stream, c.rebuiltOn);
        tap = taps.succeed(taps.builds.size() - 1);
        EXPECT_EQ(equalizer->tapStream(), c.rebuiltOn);
    }

    // Streams of other applications come and go: the tap stays.
    const size_t builds = taps.builds.size();
    setStreams({onSink(stream(21, "spotify", 4242), 2), stream(30, "spotify", 4242), stream(40, "rhythmbox", 5151)});
    queue.advance(1);
    EXPECT_EQ(taps.builds.size(), builds);
    EXPECT_TRUE(equalizer->hasTap());
}

TEST_F(LiveEqualizerTest, ProcessesOfThePlayerAndFailures) {
    // No identifier: the pid decides, and children of the player count (browsers play from them).
    audio.update([](AudioHardwareState& state) {
        state.streams = {stream(12, "web-content", 6001), stream(13, "other", 7000),
                         stream(14, "web-content", 6002, true)};
    });
    taps.parents = {{6001, 6000}, {6002, 6000}, {6000, 4242}};
    play("", true, {{"bundleId", nullptr}});
    attach();
    queue.advance(LiveEqualizer::kDebounce);
    EXPECT_EQ(equalizer->wantedApp(), "pid:4242");
    ASSERT_EQ(taps.builds.size(), 1u);
    EXPECT_EQ(taps.builds[0].stream, 12u) << "the corked child stream is not taken";

    taps.fail(0, "create tap: Connection refused");
    EXPECT_FALSE(equalizer->hasTap());
    EXPECT_FALSE(equalizer->isStarting());
    const auto errors = logs.messages("app");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "equalizer: create tap: Connection refused");

    // Nothing of the player plays: no build, nothing logged.
    audio.update([](AudioHardwareState& state) { state.streams = {stream(13, "other", 7000)}; });
    queue.advance(LiveEqualizer::kDebounce);
    EXPECT_EQ(taps.builds.size(), 1u);
}

}  // namespace
