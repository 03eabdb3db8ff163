// The media routes and the nowplaying.changed event over the application's
// now-playing service with its real adapter, while mpv plays on a private
// session bus.

#include "tests/Services/API/APITestBench.h"

#include "Platform/Fake/FakeArtworkDecoder.h"
#include "Platform/Fake/FakePlayerNotificationSource.h"
#include "Platform/Fake/FakeWindowList.h"
#include "Services/Music/NowPlayingService.h"
#include "Platform/Linux/LineStreamProcess.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"
#include "tests/nowplaying/MprisPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace APIMediaEndToEndTests {

namespace {

using namespace APITesting;
using nlohmann::json;

constexpr double kWait = 30;  // seconds of real time a condition may take

// The data of every `name` event written on the stream so far.
std::vector<json> events(const std::string& stream, const std::string& name) {
    std::vector<json> found;
    const std::string marker = "event: " + name + "\ndata: ";
    for (size_t at = stream.find(marker); at != std::string::npos; at = stream.find(marker, at + 1)) {
        const size_t start = at + marker.size();
        found.push_back(json::parse(stream.substr(start, stream.find('\n', start) - start), nullptr, false));
    }
    return found;
}

TEST(APIMediaEndToEnd, TheRoutesAndTheEventFollowARealPlayer) {
    REQUIRE_COMPONENT(MprisPlayer::missing().empty(),
                      "needs the Debian packages that scripts/setup installs; missing:" + MprisPlayer::missing());
    Bench bench;
    MprisPlayer mpv(bench.folder.path());
    ASSERT_TRUE(mpv.ready()) << mpv.failure();

    FakeArtworkDecoder decoder;
    FakePlayerNotificationSource notifications;
    FakeWindowList windows;
    NowPlayingService::Configuration configuration;
    configuration.adapter = NowPlayingService::AdapterPaths::beside(TestPaths::bin());
    configuration.supportFolder = bench.folder.path();
    configuration.adapterEnvironment = {{"DBUS_SESSION_BUS_ADDRESS", mpv.busAddress()}};
    NowPlayingService service({bench.queue, LineStreamProcess::factory(bench.queue), decoder, notifications,
                               PlayerScriptRunner::unavailable(), windows, bench.workspace},
                              configuration);
    const auto music = APIMusic::over(service);
    bench.player = music.get();
    bench.makeServer();
    bench.server->start();
    const std::string token = bench.allow(R"(["events","media","nowplaying"])");
    HTTPListener::ConnectionID stream = 0;
    bench.call(bench.request("GET", "/v1/events", "", token), &stream);
    const auto& written = bench.listener.connections[stream].written;

    service.start();
    ASSERT_TRUE(bench.queue.runUntil(
        [&] {
            const auto& snapshot = service.snapshot().value();
            return snapshot && snapshot->isPlaying && snapshot->title == MprisPlayer::kTitle;
        },
        kWait))
        << "the now-playing service never saw mpv play";
    const json playing = bench.call("GET", "/v1/nowplaying", "", token).json();
    EXPECT_EQ(playing["playing"], true);
    EXPECT_EQ(playing["title"], MprisPlayer::kTitle);
    EXPECT_EQ(playing["app"], "mpv");
    EXPECT_NEAR(playing.value("duration", 0.0), 60, 0.5);
    ASSERT_TRUE(bench.queue.runUntil([&] { return !events(written, "nowplaying.changed").empty(); }, kWait));
    EXPECT_EQ(events(written, "nowplaying.changed").back()["playing"], true);

    EXPECT_EQ(bench.call("POST", "/v1/media", R"({"action":"pause"})", token).body, R"({"ok":true})");
    std::string status;
    EXPECT_TRUE(bench.queue.runUntil([&] { return (status = mpv.status()) == "Paused\n"; }, kWait)) << status;
    ASSERT_TRUE(
        bench.queue.runUntil([&] { return events(written, "nowplaying.changed").back()["playing"] == false; }, kWait));
    EXPECT_EQ(events(written, "nowplaying.changed").back()["title"], MprisPlayer::kTitle);
    // Pausing a paused player sends nothing; playing it toggles it back.
    EXPECT_EQ(bench.call("POST", "/v1/media", R"({"action":"pause"})", token).status, 200);
    EXPECT_EQ(bench.call("POST", "/v1/media", R"({"action":"play"})", token).status, 200);
    EXPECT_TRUE(bench.queue.runUntil([&] { return (status = mpv.status()) == "Playing\n"; }, kWait)) << status;

    bench.server.reset();
    service.stop();
}

}  // namespace

}  // namespace APIMediaEndToEndTests
