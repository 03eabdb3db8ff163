// Transport scripts and the player-notification fallback's decoding.

#include "IslandCore/Music/PlayerNotificationSupport.h"
#include "IslandCore/Music/PlayerScriptSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace PlayerSupportTests {

namespace {

using nlohmann::json;
using Kind = PlayerAction::Kind;

TEST(PlayerScriptSupportTest, SpotifyScripts) {
    const std::optional<std::string> spotify = "com.spotify.client";
    const std::pair<PlayerAction, const char*> cases[] = {
        {PlayerAction::of(Kind::togglePlayPause), "playpause"},
        {PlayerAction::of(Kind::next), "next track"},
        {PlayerAction::of(Kind::previous), "previous track"},
        {PlayerAction::of(Kind::shuffle), "set shuffling to not shuffling"},
        {PlayerAction::of(Kind::cycleRepeat), "set repeating to not repeating"},
        {PlayerAction::seek(12.5), "set player position to 12.500"},
        {PlayerAction::seek(-3), "set player position to 0.000"},
        {PlayerAction::seek(-0.0), "set player position to 0.000"},
    };
    for (const auto& [action, verb] : cases)
        EXPECT_EQ(PlayerScriptSupport::script(action, spotify),
                  std::string("tell application id \"com.spotify.client\" to ") + verb);
    EXPECT_EQ(PlayerScriptSupport::script(PlayerAction::seek(NAN), spotify), std::nullopt);
    EXPECT_EQ(PlayerScriptSupport::script(PlayerAction::seek(INFINITY), spotify), std::nullopt);
}

TEST(PlayerScriptSupportTest, OnlySpotifysExactIDGetsScripts) {
    for (std::optional<std::string> id :
         {std::optional<std::string>(), std::optional<std::string>("com.Spotify.client"),
          std::optional<std::string>("spotify"), std::optional<std::string>("com.spotify.Client"),
          std::optional<std::string>("com.apple.Music")})
        EXPECT_EQ(PlayerScriptSupport::script(PlayerAction::of(Kind::next), id), std::nullopt) << id.value_or("none");
}

const Date kNow = Date::fromSecondsSince1970(1'800'000'000);

std::optional<NowPlayingSnapshot> fromSpotify(const json& info) {
    return PlayerNotificationSupport::snapshot(info, PlayerNotificationSupport::spotify, kNow);
}

TEST(PlayerNotificationSupportTest, StateNameAndSource) {
    struct Case {
        json info;
        bool hasSnapshot;
        bool isPlaying;
    };
    const Case cases[] = {
        {{{"Player State", "Playing"}, {"Name", "Song"}}, true, true},
        {{{"Player State", "PLAYING"}, {"Name", "Song"}}, true, true},
        {{{"Player State", "Paused"}, {"Name", "Song"}}, true, false},
        {{{"Name", "Song"}}, true, false},
        {{{"Player State", 1}, {"Name", "Song"}}, true, false},
        {{{"Player State", "Stopped"}, {"Name", "Song"}}, false, false},
        {{{"Player State", "stopped"}, {"Name", "Song"}}, false, false},
        {{{"Player State", "Playing"}}, false, false},
        {{{"Player State", "Playing"}, {"Name", ""}}, false, false},
        {{{"Player State", "Playing"}, {"Name", 5}}, false, false},
        {json::array(), false, false},
    };
    for (const auto& c : cases) {
        auto s = fromSpotify(c.info);
        ASSERT_EQ(s.has_value(), c.hasSnapshot) << c.info.dump();
        if (!s) continue;
        EXPECT_EQ(s->isPlaying, c.isPlaying) << c.info.dump();
        EXPECT_EQ(s->rate, c.isPlaying ? 1.0 : 0.0) << c.info.dump();
        EXPECT_EQ(s->bundleID, "com.spotify.client");
        EXPECT_EQ(s->sampledAt, kNow);
        EXPECT_EQ(s->parentBundleID, std::nullopt);
        EXPECT_EQ(s->pid, std::nullopt);
        EXPECT_EQ(s->artworkHash, std::nullopt);
    }
    auto music = PlayerNotificationSupport::snapshot({{"Name", " Padded "}, {"Artist", "A"}, {"Album", 3}},
                                                     PlayerNotificationSupport::music, kNow);
    ASSERT_TRUE(music);
    EXPECT_EQ(music->bundleID, "com.apple.Music");
    EXPECT_EQ(music->title, " Padded ");
    EXPECT_EQ(music->artist, "A");
    EXPECT_EQ(music->album, "");
    EXPECT_EQ(PlayerNotificationSupport::all[0], PlayerNotificationSupport::music);
    EXPECT_EQ(PlayerNotificationSupport::all[1], PlayerNotificationSupport::spotify);
}

TEST(PlayerNotificationSupportTest, NumbersDurationsAndPositions) {
    struct Case {
        json extra;
        std::optional<double> duration, elapsed;
    };
    const Case cases[] = {
        {{{"Total Time", 900}}, 0.9, std::nullopt},
        {{{"Duration", 500}}, 0.5, std::nullopt},
        {{{"Total Time", 0}, {"Duration", 500}}, std::nullopt, std::nullopt},
        {{{"Total Time", "250"}}, 0.25, std::nullopt},
        {{{"Total Time", "-250"}}, std::nullopt, std::nullopt},
        {{{"Total Time", "inf"}, {"Duration", 500}}, 0.5, std::nullopt},
        {{{"Total Time", "0x10"}}, std::nullopt, std::nullopt},
        {{{"Total Time", " 250"}}, std::nullopt, std::nullopt},
        {{{"Total Time", "1e999"}}, std::nullopt, std::nullopt},
        {{{"Total Time", true}}, std::nullopt, std::nullopt},
        {{{"Playback Position", 12.5}}, std::nullopt, 12.5},
        {{{"Playback Position", "12.5"}}, std::nullopt, 12.5},
        {{{"Playback Position", "twelve"}}, std::nullopt, std::nullopt},
        {{{"Playback Position", "nan"}}, std::nullopt, std::nullopt},
        {{{"Playback Position", -1}}, std::nullopt, -1.0},
    };
    for (const auto& c : cases) {
        json info = c.extra;
        info["Name"] = "Song";
        auto s = fromSpotify(info);
        ASSERT_TRUE(s) << info.dump();
        EXPECT_EQ(s->duration, c.duration) << info.dump();
        EXPECT_EQ(s->elapsed, c.elapsed) << info.dump();
    }
}

TEST(PlayerNotificationSupportTest, TrackIdentifiers) {
    struct Case {
        json extra;
        std::optional<std::string> trackID;
    };
    const Case cases[] = {
        {{{"Track ID", "spotify:track:1"}, {"PersistentID", 42}}, "spotify:track:1"},
        {{{"PersistentID", 42}}, "42"},
        {{{"PersistentID", 18446744073709551615ull}}, "18446744073709551615"},
        {{{"PersistentID", -7}}, "-7"},
        {{{"PersistentID", "ABCDEF"}}, "ABCDEF"},
        {{{"Track ID", 5}, {"PersistentID", 6}}, "6"},
        {json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        json info = c.extra;
        info["Name"] = "Song";
        EXPECT_EQ(fromSpotify(info)->trackID, c.trackID) << info.dump();
    }
}

}  // namespace

}  // namespace PlayerSupportTests
