// The now-playing service with the real adapter host: first with the
// scripted media framework, then with MPRIS players on a private session bus
// (mpv with its MPRIS plugin playing a generated tone).

#include "Services/Music/NowPlayingService.h"

#include "Platform/Fake/FakeArtworkDecoder.h"
#include "Platform/Fake/FakePlayerNotificationSource.h"
#include "Platform/Fake/FakeWindowList.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/MprisNotificationSource.h"
#include "Platform/Linux/LineStreamProcess.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"
#include "tests/nowplaying/MprisPlayer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace NowPlayingAdapterTests {

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Source = NowPlayingService::Source;
namespace fs = std::filesystem;

constexpr double kWait = 30;  // seconds of real time a condition may take

class NowPlayingAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("korvid-np-adapter-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        configuration_.adapter = NowPlayingService::AdapterPaths::beside(TestPaths::bin());
        configuration_.supportFolder = folder_;
    }
    void TearDown() override {
        service_.reset();
        fs::remove_all(folder_);
    }

    NowPlayingService& make(PlayerNotificationSource& notifications) {
        service_ = std::make_unique<NowPlayingService>(
            NowPlayingService::Backends{queue_, LineStreamProcess::factory(queue_), decoder_, notifications,
                                        PlayerScriptRunner::unavailable(), windows_, workspace_},
            configuration_);
        return *service_;
    }

    bool until(const std::function<bool()>& condition) { return queue_.runUntil(condition, kWait); }

    int64_t count(const std::string& message) const {
        auto lines = logs_.messages("music");
        return std::count(lines.begin(), lines.end(), message);
    }

    LogCapture logs_;
    VirtualMainQueue queue_;
    FakeArtworkDecoder decoder_;
    FakePlayerNotificationSource fakeNotifications_;
    FakeWindowList windows_;
    FakeWorkspace workspace_;
    NowPlayingService::Configuration configuration_;
    std::unique_ptr<NowPlayingService> service_;
    fs::path folder_;
};

TEST_F(NowPlayingAdapterTest, TheHostWithAScriptedSessionPublishesAndCommands) {
    const fs::path calls = folder_ / "calls.log";
    std::ofstream(folder_ / "scenario.json") << json{
        {"info",
         {{"kMRMediaRemoteNowPlayingInfoTitle", "Scripted Tone"}, {"kMRMediaRemoteNowPlayingInfoDuration", 30.5}}},
        {"playing", true},
        {"pid", 4242},
        {"client", {{"bundleId", "org.example.player"}}},
        {"commandResult", true},
        {"log", calls.string()}}.dump();
    configuration_.adapterEnvironment = {{"KORVID_MEDIAREMOTE_SCENARIO", (folder_ / "scenario.json").string()}};
    auto& s = make(fakeNotifications_);
    s.start();
    EXPECT_EQ(s.source().value(), Source::adapter);
    ASSERT_TRUE(until([&] { return s.snapshot().value().has_value(); })) << "no state from the adapter";
    const auto& snapshot = *s.snapshot().value();
    EXPECT_EQ(snapshot.title, "Scripted Tone");
    EXPECT_EQ(snapshot.duration, 30.5);
    EXPECT_EQ(snapshot.pid, 4242);
    EXPECT_EQ(snapshot.bundleID, "org.example.player");
    EXPECT_TRUE(s.isActive().value());

    s.send(NowPlayingService::Command::of(NowPlayingService::Command::Kind::next));
    auto callLog = [&] {
        std::ifstream in(calls);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(until([&] { return callLog().find("command 4\n") != std::string::npos; })) << callLog();
    s.stop();
    EXPECT_EQ(s.source().value(), Source::none);
}

TEST_F(NowPlayingAdapterTest, AnAdapterWithoutItsFrameworkEndsInTheFallbackAfterThirtyOneSeconds) {
    configuration_.adapterEnvironment = {{"KORVID_MEDIAREMOTE_PATH", "/nonexistent"}};
    auto& s = make(fakeNotifications_);
    const Date start = queue_.now();
    s.start();
    const double backOff[] = {1, 2, 4, 8, 16};
    for (int exits = 1; exits <= 6; ++exits) {
        const std::string exited = "Adapter exited status=2 attempt=" + std::to_string(exits);
        ASSERT_TRUE(until([&] { return count(exited) == 1; })) << exited;
        if (exits < 6) queue_.advance(backOff[exits - 1]);
    }
    EXPECT_EQ(count("Adapter error: MediaRemote unavailable"), 6);
    EXPECT_EQ(s.source().value(), Source::notifications);
    EXPECT_EQ(queue_.now().secondsSince(start), 31);
    EXPECT_EQ(fakeNotifications_.observerCount(), 1u);
}

// A private session bus with mpv playing a tone titled "Korvid Tone".
class RealPlayerTest : public NowPlayingAdapterTest {
protected:
    void SetUp() override {
        NowPlayingAdapterTest::SetUp();
        REQUIRE_COMPONENT(MprisPlayer::missing().empty(),
                          "needs the Debian packages that scripts/setup installs; missing:" + MprisPlayer::missing());
        player_ = std::make_unique<MprisPlayer>(folder_);
        ASSERT_TRUE(player_->ready()) << player_->failure();
        configuration_.adapterEnvironment = {{"DBUS_SESSION_BUS_ADDRESS", player_->busAddress()}};
    }
    void TearDown() override {
        service_.reset();
        player_.reset();
        NowPlayingAdapterTest::TearDown();
    }

    bool playing(const NowPlayingService& s) const { return s.snapshot().value() && s.snapshot().value()->isPlaying; }

    std::unique_ptr<MprisPlayer> player_;
};

TEST_F(RealPlayerTest, TheAdapterReportsAndCommandsMpv) {
    auto& s = make(fakeNotifications_);
    s.start();
    ASSERT_TRUE(until([&] { return playing(s) && s.snapshot().value()->title == "Korvid Tone"; }))
        << "no playing state from the adapter";
    EXPECT_EQ(s.snapshot().value()->bundleID, "mpv");
    EXPECT_EQ(s.snapshot().value()->pid, player_->pid());
    EXPECT_EQ(s.source().value(), Source::adapter);

    s.send(NowPlayingService::Command::of(NowPlayingService::Command::Kind::togglePlayPause));
    EXPECT_FALSE(playing(s)) << "shown at once";
    std::string status;
    for (int i = 0; i < 150 && status != "Paused\n"; ++i) {
        status = player_->status();
        if (status != "Paused\n") queue_.runUntil([] { return false; }, 0.2);
    }
    EXPECT_EQ(status, "Paused\n");
    // The adapter's own state agrees (a fresh line replaces the optimistic one).
    EXPECT_TRUE(until(
        [&] { return s.snapshot().value() && !s.snapshot().value()->isPlaying && s.snapshot().value()->rate == 0.0; }));
}

TEST_F(RealPlayerTest, WithoutTheHostThePlayersNotificationsAreRead) {
    configuration_.adapter.host = folder_ / "missing-host";
    MprisNotificationSource notifications([this](std::function<void()> work) { queue_.post(std::move(work)); },
                                          player_->busAddress());
    auto& s = make(notifications);
    s.start();
    EXPECT_EQ(s.source().value(), Source::notifications);
    ASSERT_TRUE(until([&] { return playing(s) && s.snapshot().value()->title == "Korvid Tone"; }))
        << "no notification from the player";
    const auto& snapshot = *s.snapshot().value();
    EXPECT_EQ(snapshot.bundleID, "mpv");
    EXPECT_NEAR(snapshot.duration.value_or(0), 60, 0.5);

    ASSERT_TRUE(player_->command("pause"));
    EXPECT_TRUE(until([&] { return s.snapshot().value() && !s.snapshot().value()->isPlaying; }));
    EXPECT_TRUE(s.isActive().value()) << "paused a moment ago";

    player_->quit();
    ASSERT_TRUE(until([&] { return !s.snapshot().value().has_value(); })) << "the player's leaving was not seen";
    queue_.advance(0.29);
    EXPECT_TRUE(s.isActive().value());
    queue_.advance(0.01);
    EXPECT_FALSE(s.isActive().value());
}

}  // namespace

}  // namespace NowPlayingAdapterTests
