// The now-playing service against a scripted adapter on the virtual clock:
// start and stop, the restart policy and the fallback, published state,
// activity, artwork and transport commands.

#include "tests/Services/Music/NowPlayingTestBench.h"

#include "IslandCore/Foundation/Base64.h"
#include "IslandCore/Music/NowPlayingSupport.h"
#include "IslandCore/Music/PlayerNotificationSupport.h"
#include "tests/TestComponents.h"

#include <clocale>
#include <cstdlib>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace NowPlayingServiceTests {

namespace {

using Source = NowPlayingService::Source;
using Command = NowPlayingService::Command;
using Kind = Command::Kind;
using nlohmann::json;

class NowPlayingServiceTest : public NowPlayingTestBench {};

TEST_F(NowPlayingServiceTest, StartsTheAdapterOnceAndStopsOnce) {
    auto& s = started();
    ASSERT_EQ(children.children.size(), 1u);
    const auto& spec = children.last().spec;
    EXPECT_EQ(spec.executable, configuration.adapter.host);
    EXPECT_EQ(spec.arguments, std::vector<std::string>{configuration.adapter.library.string()});
    EXPECT_EQ(spec.environment.at("KORVID_NP_MODE"), "watch");
    EXPECT_EQ(spec.maxLineBytes, 12'582'912);
    EXPECT_EQ(s.source().value(), Source::adapter);
    EXPECT_TRUE(logged("Adapter started pid=1000"));

    s.start();
    EXPECT_EQ(children.children.size(), 1u) << "a second start does nothing";
    s.stop();
    EXPECT_TRUE(children.last().stopped);
    EXPECT_EQ(s.source().value(), Source::none);
    s.stop();
    EXPECT_EQ(s.source().value(), Source::none);
    EXPECT_FALSE(s.isRunning());
}

TEST_F(NowPlayingServiceTest, WithoutTheAdapterTheFallbackRuns) {
    configuration.adapter.library = folder_ / "lib/missing.so";
    auto& s = started();
    EXPECT_TRUE(children.children.empty());
    EXPECT_EQ(s.source().value(), Source::notifications);
    EXPECT_TRUE(logged("Now Playing adapter not bundled (run via scripts/run); using fallback"));
    EXPECT_TRUE(logged("Using player-notification fallback (read-only)"));
    EXPECT_EQ(notifications.observerCount(), 1u);

    notifications.post(PlayerNotificationSupport::spotify,
                       {{"Player State", "Playing"}, {"Name", "Tune"}, {"Playback Position", 5}});
    ASSERT_TRUE(s.snapshot().value());
    EXPECT_EQ(s.snapshot().value()->title, "Tune");
    EXPECT_TRUE(s.isActive().value());
    EXPECT_FALSE(s.canSkip()) << "read-only";
    s.skip(10);
    s.send(Command::of(Kind::next));  // no adapter: nothing to send to, nothing breaks

    s.start();
    EXPECT_EQ(notifications.observeCalls(), 1) << "observers are registered once";
    s.stop();
    EXPECT_EQ(notifications.observerCount(), 0u);
    EXPECT_FALSE(s.snapshot().value());
}

TEST_F(NowPlayingServiceTest, AChildThatCannotStartGivesTheFallback) {
    children.startError = std::make_error_code(std::errc::permission_denied);
    auto& s = started();
    EXPECT_EQ(s.source().value(), Source::notifications);
    EXPECT_TRUE(logged("Adapter failed to start: " + std::make_error_code(std::errc::permission_denied).message()));
}

TEST_F(NowPlayingServiceTest, InstantExitsBackOffThenTheFallbackTakesOver) {
    children.onStart = [](ScriptedChildren& all, const std::shared_ptr<ScriptedChildren::Child>& child) {
        all.exit(child, 1);
    };
    const Date start = queue.now();
    auto& s = started();
    queue.advance(30.99);
    EXPECT_EQ(s.source().value(), Source::adapter) << "the sixth exit is still to come";
    queue.advance(0.01);
    EXPECT_EQ(s.source().value(), Source::notifications);

    std::vector<double> startedAfter;
    for (const Date& t : children.startTimes()) startedAfter.push_back(t.secondsSince(start));
    EXPECT_EQ(startedAfter, (std::vector<double>{0, 1, 3, 7, 15, 31}));
    for (int attempt = 1; attempt <= 6; ++attempt)
        EXPECT_TRUE(logged("Adapter exited status=1 attempt=" + std::to_string(attempt))) << attempt;
    queue.advance(600);
    EXPECT_EQ(children.children.size(), 6u) << "no more tries until the service is started again";

    s.stop();
    s.start();
    queue.runDue();
    EXPECT_EQ(children.children.size(), 7u);
}

TEST_F(NowPlayingServiceTest, AStateLineBetweenExitsKeepsTheRestartAtOneSecond) {
    children.onStart = [](ScriptedChildren& all, const std::shared_ptr<ScriptedChildren::Child>& child) {
        all.emit(child, state());
        all.exit(child, 9);
    };
    const Date start = queue.now();
    auto& s = started();
    queue.advance(10);
    const auto times = children.startTimes();
    ASSERT_EQ(times.size(), 11u);
    for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i].secondsSince(start), static_cast<double>(i));
    EXPECT_EQ(s.source().value(), Source::adapter);
    EXPECT_TRUE(logged("Adapter exited status=9 attempt=1"));
    EXPECT_FALSE(logged("Adapter exited status=9 attempt=2"));
}

TEST_F(NowPlayingServiceTest, AnExitAfterStopChangesNothing) {
    auto& s = started();
    auto child = children.children.back();
    s.stop();
    child->onExit(1);
    const int64_t pending = queue.pendingCount();
    queue.advance(60);
    EXPECT_EQ(children.children.size(), 1u);
    EXPECT_EQ(s.source().value(), Source::none);
    EXPECT_FALSE(logged("Adapter exited status=1 attempt=1"));
    EXPECT_LE(queue.pendingCount(), pending);
}

TEST_F(NowPlayingServiceTest, LinesThatAreNotStatesAreLogged) {
    auto& s = started();
    children.emit("not json");
    children.emit(R"({"v":1,"type":"ack","command":"seek 5.000","ok":false})");
    children.emit(R"({"v":1,"type":"ack","command":"next","ok":true})");
    children.emit(R"({"v":1,"type":"error","message":"MediaRemote unavailable"})");
    EXPECT_EQ(music(),
              (std::vector<std::string>{"Adapter started pid=1000", "Dropped invalid adapter line (8 bytes)",
                                        "Command failed: seek 5.000", "Adapter error: MediaRemote unavailable"}));
    EXPECT_FALSE(s.snapshot().value());
}

TEST_F(NowPlayingServiceTest, LongLinesAreDecodedAwayFromTheMainQueueInArrivalOrder) {
    auto& s = started();
    std::vector<std::string> titles;
    Cancellable c = s.snapshot().sink([&](const auto& snapshot) {
        if (snapshot) titles.push_back(snapshot->title);
    });
    const std::string artwork = Base64::encode(std::vector<uint8_t>(900 * 1024, 7));  // a line of about 1.2 MB
    auto child = children.children.back();
    children.emit(child, state({{"title", "Long"}, {"artwork", artwork}, {"artworkHash", "x"}}));
    children.emit(child, state({{"title", "Short"}}));
    children.emit(child, "not json");
    children.exit(child, 3);
    ASSERT_TRUE(queue.runUntil([&] { return logged("Adapter exited status=3 attempt=1"); }, 30));
    EXPECT_EQ(titles, (std::vector<std::string>{"Long", "Short"}));
    ASSERT_EQ(decoder.requests.size(), 1u);
    EXPECT_EQ(decoder.requests[0].bytes.size(), 900u * 1024u);
    EXPECT_EQ(music(), (std::vector<std::string>{"Adapter started pid=1000", "Dropped invalid adapter line (8 bytes)",
                                                 "Adapter exited status=3 attempt=1"}));
}

TEST_F(NowPlayingServiceTest, AnEqualStatePublishesNothingButPostponesInactivity) {
    auto& s = started();
    int publications = 0;
    Cancellable c = s.snapshot().sink([&](const auto&) { ++publications; });
    children.emit(state({{"timestamp", 1767225600}}));
    children.emit(state({{"timestamp", 1767225600}}));
    EXPECT_EQ(publications, 2) << "the current value, then one change";

    children.emit(state({{"playing", false}, {"rate", 0}, {"timestamp", 1767225600}}));
    queue.advance(2);
    children.emit(state({{"playing", false}, {"rate", 0}, {"timestamp", 1767225600}}));
    EXPECT_EQ(publications, 3);
    queue.advance(2.99);
    EXPECT_TRUE(s.isActive().value()) << "the repeated paused state moved the deadline";
    queue.advance(0.01);
    EXPECT_FALSE(s.isActive().value());
}

TEST_F(NowPlayingServiceTest, ActivityAfterPausingAndWhenTheSessionGoes) {
    auto& s = started();
    EXPECT_FALSE(s.isActive().value());
    children.emit(state());
    EXPECT_TRUE(s.isActive().value());

    children.emit(state({{"playing", false}, {"rate", 0}}));
    queue.advance(2.99);
    EXPECT_TRUE(s.isActive().value());
    queue.advance(0.01);
    EXPECT_FALSE(s.isActive().value()) << "inactive 3.0 s after the last paused state";

    children.emit(state());
    children.emit(state({{"playing", false}}));
    queue.advance(2.5);
    children.emit(state());
    queue.advance(10);
    EXPECT_TRUE(s.isActive().value()) << "resumed in time: active throughout";

    children.emit(R"({"v":1,"type":"state","playing":false})");
    EXPECT_FALSE(s.snapshot().value());
    queue.advance(0.29);
    EXPECT_TRUE(s.isActive().value());
    queue.advance(0.01);
    EXPECT_FALSE(s.isActive().value());
}

TEST_F(NowPlayingServiceTest, TheNewestArtworkWins) {
    auto& s = started();
    children.emit(state({{"artwork", "AQID"}, {"artworkHash", "3-a"}}));
    children.emit(state({{"artwork", "BAUG"}, {"artworkHash", "3-b"}, {"title", "Next"}}));
    ASSERT_EQ(decoder.requests.size(), 2u);
    EXPECT_EQ(decoder.requests[1].bytes, (std::vector<uint8_t>{4, 5, 6}));

    decoder.complete(1, FakeArtworkDecoder::uniform(2, 1, 0, 0, 255));
    queue.runDue();
    decoder.complete(0, FakeArtworkDecoder::uniform(3, 3, 255, 0, 0));
    queue.runDue();
    ASSERT_TRUE(s.artwork().value());
    EXPECT_EQ(s.artwork().value()->width, 2);
    EXPECT_EQ(s.glowColor().value(), (RGB{0, 0, 1}));

    // The same hash without bytes keeps the image.
    children.emit(state({{"artworkHash", "3-b"}, {"title", "Next"}, {"elapsed", 120}}));
    EXPECT_TRUE(s.artwork().value());
    // Another hash without bytes clears it, and discards a decoding in flight.
    children.emit(state({{"artwork", "BwgJ"}, {"artworkHash", "3-c"}}));
    children.emit(state({{"artworkHash", "3-d"}}));
    EXPECT_FALSE(s.artwork().value());
    EXPECT_EQ(s.glowColor().value(), ArtworkColorSupport::kAccent);
    decoder.complete(2, FakeArtworkDecoder::uniform(4, 4, 0, 255, 0));
    queue.runDue();
    EXPECT_FALSE(s.artwork().value());
}

TEST_F(NowPlayingServiceTest, ArtworkWithoutImageOrColourKeepsWhatIsShown) {
    auto& s = started();
    children.emit(state({{"artwork", "AQID"}, {"artworkHash", "3-a"}}));
    decoder.complete(0, FakeArtworkDecoder::uniform(8, 8, 255, 0, 0));
    queue.runDue();
    ASSERT_TRUE(s.artwork().value());
    const auto red = s.glowColor().value();
    ASSERT_NE(red, ArtworkColorSupport::kAccent);

    // Bytes that are not a picture: neither the image nor the glow changes.
    children.emit(state({{"artwork", "AAAA"}, {"artworkHash", "3-b"}}));
    EXPECT_TRUE(s.artwork().value()) << "the old image stays while the new one decodes";
    decoder.complete(1, std::nullopt);
    queue.runDue();
    ASSERT_TRUE(s.artwork().value());
    EXPECT_EQ(s.artwork().value()->width, 8);
    EXPECT_EQ(s.glowColor().value(), red);

    // A fully transparent picture is shown, and the glow stays as it was.
    children.emit(state({{"artwork", "AAAB"}, {"artworkHash", "3-d"}}));
    decoder.complete(2, FakeArtworkDecoder::uniform(5, 5, 0, 0, 0, 0));
    queue.runDue();
    ASSERT_TRUE(s.artwork().value());
    EXPECT_EQ(s.artwork().value()->width, 5);
    EXPECT_EQ(s.glowColor().value(), red);
}

TEST_F(NowPlayingServiceTest, StoppingPublishesThatNothingPlays) {
    auto& s = started();
    children.emit(state({{"artwork", "AQID"}, {"artworkHash", "3-a"}}));
    decoder.complete(0, FakeArtworkDecoder::uniform(8, 8, 255, 0, 0));
    queue.runDue();
    s.stop();
    EXPECT_FALSE(s.snapshot().value());
    EXPECT_FALSE(s.artwork().value());
    EXPECT_EQ(s.glowColor().value(), ArtworkColorSupport::kAccent);
    EXPECT_EQ(s.source().value(), Source::none);
    EXPECT_TRUE(s.isActive().value());
    queue.advance(0.3);
    EXPECT_FALSE(s.isActive().value());
}

TEST_F(NowPlayingServiceTest, CommandLinesAndSkipTargets) {
    auto& s = started();
    children.emit(state({{"playing", false}, {"rate", 0}, {"elapsed", 100}, {"duration", 200}}));
    EXPECT_TRUE(s.canSkip());
    s.send(Command::seek(12.5));
    for (Kind kind : {Kind::togglePlayPause, Kind::next, Kind::previous, Kind::shuffle, Kind::cycleRepeat, Kind::like})
        s.send(Command::of(kind));
    EXPECT_EQ(children.last().sent,
              (std::vector<std::string>{"seek 12.500", "toggle", "next", "previous", "shuffle", "repeat", "like"}));

    struct Case {
        double elapsed, by;
        const char* line;
    };
    for (const Case& c : {Case{100, 10, "seek 110.000"}, Case{195, 10, "seek 199.000"}, Case{4, -10, "seek 0.000"}}) {
        children.emit(state({{"playing", false}, {"rate", 0}, {"elapsed", c.elapsed}}));
        children.last().sent.clear();
        s.skip(c.by);
        EXPECT_EQ(children.last().sent, std::vector<std::string>{c.line}) << c.elapsed << " " << c.by;
    }

    children.last().sent.clear();
    s.send(Command::seek(NAN));
    s.send(Command::seek(INFINITY));
    s.skip(INFINITY);  // a track without duration would have no finite target
    children.emit(state({{"duration", nullptr}, {"playing", false}, {"rate", 0}}));
    s.skip(INFINITY);
    s.skip(NAN);
    EXPECT_EQ(children.last().sent, std::vector<std::string>{"seek 199.000"})
        << "only the finite target of the track with a duration";

    children.emit(state({{"elapsed", nullptr}}));
    EXPECT_FALSE(s.canSkip());
}

TEST_F(NowPlayingServiceTest, SeekLinesIgnoreTheProcessLocale) {
    REQUIRE_COMPONENT(TestComponents::useGermanLocale(folder_),
                      "no de_DE.UTF-8 locale: localedef needs the Debian package locales");
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale is in effect";

    auto& s = started();
    children.emit(state({{"playing", false}, {"rate", 0}, {"elapsed", 100.25}}));
    s.skip(10);
    s.send(Command::seek(12.5));
    EXPECT_EQ(children.last().sent, (std::vector<std::string>{"seek 110.250", "seek 12.500"}));
    std::setlocale(LC_ALL, "C");
}

TEST_F(NowPlayingServiceTest, OptimisticUpdatesForSeekAndToggle) {
    auto& s = started();
    children.emit(
        state({{"playing", true}, {"rate", 1}, {"elapsed", 10}, {"timestamp", queue.now().secondsSince1970}}));
    queue.advance(5);
    s.send(Command::of(Kind::togglePlayPause));
    auto paused = *s.snapshot().value();
    EXPECT_FALSE(paused.isPlaying);
    EXPECT_EQ(paused.rate, 0.0);
    EXPECT_EQ(paused.elapsed, 15.0);
    EXPECT_EQ(paused.sampledAt, queue.now());

    s.send(Command::of(Kind::togglePlayPause));
    s.send(Command::seek(42));
    queue.advance(2);
    const auto playing = *s.snapshot().value();
    EXPECT_TRUE(playing.isPlaying);
    EXPECT_EQ(playing.elapsed, 42.0);
    EXPECT_EQ(NowPlayingSupport::position(playing, queue.now()), 44.0) << "keeps advancing from the target";

    s.send(Command::of(Kind::next));
    EXPECT_EQ(*s.snapshot().value(), playing) << "other commands leave the snapshot alone";
}

TEST_F(NowPlayingServiceTest, SpotifyIsScriptedAndFallsBackToTheAdapter) {
    auto& s = started();
    children.emit(state({{"bundleId", "com.spotify.client.helper"}, {"parentBundleId", "com.spotify.client"}}));
    s.send(Command::of(Kind::togglePlayPause));
    s.send(Command::of(Kind::like));
    EXPECT_EQ(scripts.scripts(), std::vector<std::string>{"tell application id \"com.spotify.client\" to playpause"});
    EXPECT_EQ(children.last().sent, std::vector<std::string>{"like"}) << "no script for like; the toggle was scripted";

    scripts.setResult({false, -1728});
    s.send(Command::of(Kind::next));
    EXPECT_EQ(children.last().sent, std::vector<std::string>{"like"})
        << "the failure comes back through the main queue";
    queue.runDue();
    EXPECT_TRUE(logged("Spotify script failed (-1728); using MediaRemote"));
    EXPECT_EQ(children.last().sent, (std::vector<std::string>{"like", "next"}));

    s.send(Command::seek(-4));
    EXPECT_EQ(scripts.scripts().back(), "tell application id \"com.spotify.client\" to set player position to 0.000");
}

TEST_F(NowPlayingServiceTest, TheSourceApplicationComesFromItsDesktopEntry) {
    workspace.install(
        DesktopEntry{"org.videolan.VLC", "/usr/share/applications/org.videolan.VLC.desktop", "VLC", "vlc", "", ""});
    auto& s = started();
    EXPECT_EQ(s.sourceAppURL(), std::nullopt);
    children.emit(state({{"bundleId", "org.videolan.VLC"}}));
    EXPECT_EQ(s.sourceAppURL(), std::filesystem::path("/usr/share/applications/org.videolan.VLC.desktop"));
    children.emit(state({{"bundleId", "vlc"}, {"parentBundleId", "org.videolan.VLC"}}));
    EXPECT_TRUE(s.sourceAppURL());
    children.emit(state({{"bundleId", "org.example.unknown"}}));
    EXPECT_EQ(s.sourceAppURL(), std::nullopt);
}

}  // namespace

}  // namespace NowPlayingServiceTests
