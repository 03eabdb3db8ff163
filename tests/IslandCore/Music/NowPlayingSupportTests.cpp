#include "IslandCore/Music/NowPlayingSupport.h"

#include "IslandCore/Foundation/Base64.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace NowPlayingSupport;

const Date kNow = Date::fromSecondsSince1970(1'800'000'000);

std::optional<NowPlayingSnapshot> snapshotOf(const std::string& line) {
    auto message = parse(line, kNow);
    if (!message) return std::nullopt;
    auto* state = std::get_if<NowPlayingMessage::State>(&message->value);
    return state ? state->snapshot : std::nullopt;
}

NowPlayingSnapshot decoded(const std::string& members) {
    auto s =
        snapshotOf(R"({"v":1,"type":"state","title":"T")" + std::string(members.empty() ? "" : ",") + members + "}");
    EXPECT_TRUE(s) << members;
    return s.value_or(NowPlayingSnapshot{});
}

TEST(NowPlayingParse, LinesThatAreNoMessage) {
    const char* lines[] = {
        R"({"v":2,"type":"state","title":"T"})",
        R"({"type":"state","title":"T"})",
        R"({"v":1,"title":"T"})",
        R"({"v":null,"type":"ack"})",
        "not json",
        R"([1,2])",
        R"({"v":1,"type":"volume"})",
        R"({"v":1,"type":"State","title":"T"})",
        R"({"v":1,"type":"state","title":"T","pid":"42"})",  // wrong type fails the line
        R"({"v":1,"type":"state","title":"T","pid":2147483648})",  // beyond 32 bits
        R"({"v":1,"type":"state","title":"T","shuffle":1.5})",  // not a whole number
        R"({"v":1,"type":"ack","command":"toggle","ok":"yes"})",
        R"({"v":1,"type":"error","message":"x","duration":"long"})",  // any member's type counts
        R"({"v":1.5,"type":"ack"})",
        R"({"v":18446744073709551615,"type":"ack"})",
        R"({"v":1,"type":"state","title":"T","artist":"\ud800"})",  // a lone surrogate is no text
    };
    for (const char* line : lines) EXPECT_EQ(parse(line, kNow), std::nullopt) << line;
}

TEST(NowPlayingParse, AckAndErrorLines) {
    using M = NowPlayingMessage;
    const std::pair<const char*, M> cases[] = {
        {R"({"v":1,"type":"ack","command":"seek 12.500","ok":true})", M{M::Ack{"seek 12.500", true}}},
        {R"({"v":1,"type":"ack","command":"toggle"})", M{M::Ack{"toggle", false}}},
        {R"({"v":1,"type":"ack","ok":true})", M{M::Ack{"", true}}},
        {R"({"v":1.0,"type":"ack","ok":null,"command":null})", M{M::Ack{"", false}}},
        {R"({"v":1,"type":"error","message":"MediaRemote unavailable","artworkMime":7})",
         M{M::Error{"MediaRemote unavailable"}}},
        {R"({"v":1,"type":"error"})", M{M::Error{"unknown"}}},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(parse(line, kNow), expected) << line;
}

TEST(NowPlayingParse, NoTitleMeansNothingPlays) {
    const std::string artwork = Base64::encode(std::vector<uint8_t>{1, 2, 3});
    for (const std::string& members :
         std::vector<std::string>{R"("playing":true)", R"("title":"")", R"("title":" \n\t\u00a0\u3000")",
                                  R"("title":null,"artwork":")" + artwork + "\""}) {
        auto message = parse(R"({"v":1,"type":"state",)" + members + "}", kNow);
        ASSERT_TRUE(message) << members;
        EXPECT_EQ(*message, NowPlayingMessage{NowPlayingMessage::State{}}) << members;
    }
}

TEST(NowPlayingParse, AFullStateLine) {
    const std::vector<uint8_t> image{0x89, 'P', 'N', 'G', 0, 255};
    auto message = parse(R"({"v":1,"type":"state","emittedAt":1700000001,"playing":true,"title":"  Tone / One\n",)"
                         R"("artist":" Someone ","album":"Album","duration":30.5,"elapsed":3.25,"rate":1,)"
                         R"("timestamp":1700000000.5,"shuffle":3,"repeat":2,"trackId":"t1","artworkHash":"6-00ff",)"
                         R"("artworkMime":"image/png","artwork":")" +
                             Base64::encode(image) +
                             R"(","pid":4242,"bundleId":"org.example.player","parentBundleId":"com.spotify.client"})",
                         kNow);
    ASSERT_TRUE(message);
    const auto& state = std::get<NowPlayingMessage::State>(message->value);
    NowPlayingSnapshot expected;
    expected.title = "Tone / One";
    expected.artist = " Someone ";
    expected.album = "Album";
    expected.duration = 30.5;
    expected.elapsed = 3.25;
    expected.rate = 1;
    expected.isPlaying = true;
    expected.sampledAt = Date::fromSecondsSince1970(1700000000.5);
    expected.bundleID = "org.example.player";
    expected.parentBundleID = "com.spotify.client";
    expected.pid = 4242;
    expected.shuffle = ShuffleMode::songs;
    expected.repeatMode = RepeatMode::one;
    expected.trackID = "t1";
    expected.artworkHash = "6-00ff";
    EXPECT_EQ(state.snapshot, expected);
    EXPECT_EQ(state.artwork, image);
    EXPECT_EQ(expected.sourceBundleID(), "com.spotify.client");
}

TEST(NowPlayingParse, NumbersOutOfRangeAreDroppedFieldByField) {
    struct Case {
        const char* members;
        std::optional<double> duration, elapsed, rate;
        bool isPlaying;
    };
    const Case cases[] = {
        {R"("duration":0)", std::nullopt, std::nullopt, std::nullopt, false},
        {R"("duration":-3)", std::nullopt, std::nullopt, std::nullopt, false},
        {R"("duration":1e12)", std::nullopt, std::nullopt, std::nullopt, false},
        {R"("duration":9999999999.5)", 9999999999.5, std::nullopt, std::nullopt, false},
        {R"("elapsed":-2)", std::nullopt, 0.0, std::nullopt, false},
        {R"("elapsed":-1e10)", std::nullopt, std::nullopt, std::nullopt, false},
        {R"("rate":0)", std::nullopt, std::nullopt, 0.0, false},
        {R"("rate":1.5)", std::nullopt, std::nullopt, 1.5, true},
        {R"("rate":-1)", std::nullopt, std::nullopt, -1.0, false},
        {R"("rate":1,"playing":false)", std::nullopt, std::nullopt, 1.0, false},
        {R"("rate":0,"playing":true)", std::nullopt, std::nullopt, 0.0, true},
        {R"("rate":1e300)", std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const NowPlayingSnapshot s = decoded(c.members);
        EXPECT_EQ(s.duration, c.duration) << c.members;
        EXPECT_EQ(s.elapsed, c.elapsed) << c.members;
        EXPECT_EQ(s.rate, c.rate) << c.members;
        EXPECT_EQ(s.isPlaying, c.isPlaying) << c.members;
    }
}

TEST(NowPlayingParse, SampleTimeModesAndCopiedFields) {
    EXPECT_EQ(decoded(R"("timestamp":100,"emittedAt":200)").sampledAt, Date::fromSecondsSince1970(100));
    EXPECT_EQ(decoded(R"("emittedAt":200)").sampledAt, Date::fromSecondsSince1970(200));
    EXPECT_EQ(decoded(R"("timestamp":1e11,"emittedAt":200)").sampledAt, Date::fromSecondsSince1970(200));
    EXPECT_EQ(decoded(R"("timestamp":1e11,"emittedAt":-1e11)").sampledAt, kNow);
    EXPECT_EQ(decoded("").sampledAt, kNow);

    for (int raw : {0, 4, -1}) {
        const auto s = decoded(R"("shuffle":)" + std::to_string(raw) + R"(,"repeat":)" + std::to_string(raw));
        EXPECT_EQ(s.shuffle, std::nullopt) << raw;
        EXPECT_EQ(s.repeatMode, std::nullopt) << raw;
    }
    EXPECT_EQ(decoded(R"("shuffle":2,"repeat":3)").shuffle, ShuffleMode::albums);
    EXPECT_EQ(decoded(R"("shuffle":2,"repeat":3)").repeatMode, RepeatMode::all);
    EXPECT_EQ(decoded(R"("pid":null)").pid, std::nullopt);
    EXPECT_EQ(decoded(R"("pid":-2147483648)").pid, INT32_MIN);
    EXPECT_EQ(decoded(R"("bundleId":"b")").sourceBundleID(), "b");
}

TEST(NowPlayingParse, ArtworkThatIsNotBase64IsLostAlone) {
    for (const char* text : {"not base64!", "QUJD\\nREVG", "QUI", "QQ=A", "QUJD REVG"}) {
        auto message = parse(R"({"v":1,"type":"state","title":"T","artwork":")" + std::string(text) + "\"}", kNow);
        ASSERT_TRUE(message) << text;
        const auto& state = std::get<NowPlayingMessage::State>(message->value);
        EXPECT_TRUE(state.snapshot) << text;
        EXPECT_EQ(state.artwork, std::nullopt) << text;
    }
    auto message = parse(R"({"v":1,"type":"state","title":"T","artwork":"QUJDRA=="})", kNow);
    EXPECT_EQ(std::get<NowPlayingMessage::State>(message->value).artwork, (std::vector<uint8_t>{'A', 'B', 'C', 'D'}));
}

TEST(NowPlayingSnapshotTest, TrackKeyIsTheLowerCasedArtistTitleAndAlbum) {
    NowPlayingSnapshot s;
    s.artist = "AB";
    s.title = "Cd";
    s.album = "Ef";
    EXPECT_EQ(s.trackKey(),
              "ab\x1F"
              "cd\x1F"
              "ef");
    s.artist = "ÄRZTE İstanbul";
    s.title = "ΣΟΦΙΑ";
    s.album = "";
    EXPECT_EQ(s.trackKey(),
              "ärzte i\u0307stanbul\x1F"
              "σοφια\x1F");
    NowPlayingSnapshot later = s;
    later.elapsed = 100;
    later.sampledAt = Date::fromSecondsSince1970(5);
    EXPECT_EQ(later.trackKey(), s.trackKey());
    EXPECT_NE(later, s);
}

NowPlayingSnapshot at(double elapsed, std::optional<double> duration, std::optional<double> rate, bool playing,
                      double sampledAgo) {
    NowPlayingSnapshot s;
    s.title = "T";
    s.elapsed = elapsed;
    s.duration = duration;
    s.rate = rate;
    s.isPlaying = playing;
    s.sampledAt = kNow.adding(-sampledAgo);
    return s;
}

TEST(NowPlayingPosition, PositionAndProgress) {
    struct Case {
        NowPlayingSnapshot snapshot;
        std::optional<double> position, progress;
    };
    const Case cases[] = {
        {at(10, std::nullopt, 1, true, 5), 15.0, std::nullopt},
        {at(10, std::nullopt, 2, true, 5), 20.0, std::nullopt},
        {at(10, std::nullopt, 1, true, -5), 10.0, std::nullopt},  // sampled in the future
        {at(10, std::nullopt, 1, false, 5), 10.0, std::nullopt},  // paused
        {at(10, std::nullopt, 0, true, 5), 10.0, std::nullopt},
        {at(10, std::nullopt, std::nullopt, true, 5), 10.0, std::nullopt},
        {at(190, 200, 1, true, 60), 200.0, 1.0},  // never beyond the end
        {at(50, 200, 1, false, 60), 50.0, 0.25},
        {at(10, 0, 1, true, 0), 0.0, std::nullopt},
        {at(-5, 200, 1, false, 0), 0.0, 0.0},  // never below 0
        {at(1e9, std::nullopt, 1, true, 1e9), 2e9, std::nullopt},  // without duration it grows
    };
    for (const auto& c : cases) {
        EXPECT_EQ(position(c.snapshot, kNow), c.position) << *c.snapshot.elapsed;
        EXPECT_EQ(progress(c.snapshot, kNow), c.progress) << *c.snapshot.elapsed;
    }
    NowPlayingSnapshot noElapsed = at(0, 200, 1, true, 0);
    noElapsed.elapsed.reset();
    EXPECT_EQ(position(noElapsed, kNow), std::nullopt);
    EXPECT_EQ(progress(noElapsed, kNow), std::nullopt);
    EXPECT_EQ(skipTarget(noElapsed, 10, kNow), std::nullopt);
}

TEST(NowPlayingPosition, SkipTargets) {
    struct Case {
        NowPlayingSnapshot snapshot;
        double by;
        double target;
    };
    const Case cases[] = {
        {at(100, 200, 1, false, 0), 30, 130},          {at(100, 200, 1, false, 0), 500, 199},
        {at(100, 200, 1, false, 0), -150, 0},          {at(0.2, 0.5, 1, false, 0), 10, 0},
        {at(100, std::nullopt, 1, false, 0), 30, 130}, {at(90, 200, 1, true, 10), 10, 110},  // from the live position
        {at(250, 200, 1, false, 0), -10, 190},  // from the end when past it
    };
    for (const auto& c : cases)
        EXPECT_EQ(skipTarget(c.snapshot, c.by, kNow), c.target) << *c.snapshot.elapsed << " " << c.by;
}

TEST(NowPlayingPosition, TimeTexts) {
    const std::pair<double, const char*> cases[] = {
        {5, "0:05"},
        {65.9, "1:05"},
        {3599, "59:59"},
        {3600, "1:00:00"},
        {-75, "-1:15"},
        {-0.4, "-0:00"},
        {0, "0:00"},
        {360000, "100:00:00"},
        {std::numeric_limits<double>::infinity(), "--:--"},
        {-std::numeric_limits<double>::infinity(), "--:--"},
        {std::nan(""), "--:--"},
        {1e300, "--:--"},
        {-1e300, "--:--"},
        {9223372036854775808.0, "--:--"},
        {9223372036854774784.0, "2562047788015215:13:04"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(formatTime(seconds), text) << seconds;
}

}  // namespace
