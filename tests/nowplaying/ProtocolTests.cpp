// The wire format of the adapter's lines: JSON framing, the artwork identity,
// which keys a "state" line carries, and when the artwork bytes are sent.

#include "CapturedOutput.h"
#include "nowplaying-adapter/adapter/ArtworkSupport.h"
#include "nowplaying-adapter/adapter/JsonLine.h"
#include "nowplaying-adapter/adapter/LineWriter.h"
#include "nowplaying-adapter/adapter/StateLine.h"
#include "nowplaying-adapter/common/MediaRemoteABI.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace ProtocolTests {

namespace {

namespace MR = MediaRemoteNames;
using nlohmann::json;

InfoValue text(std::string value) {
    InfoValue v;
    v.kind = InfoValue::Kind::string;
    v.text = std::move(value);
    return v;
}

InfoValue number(double value) {
    InfoValue v;
    v.kind = InfoValue::Kind::number;
    v.number = value;
    return v;
}

InfoValue date(double secondsSince1970) {
    InfoValue v = number(secondsSince1970);
    v.kind = InfoValue::Kind::date;
    return v;
}

InfoValue data(std::vector<uint8_t> bytes) {
    InfoValue v;
    v.kind = InfoValue::Kind::data;
    v.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return v;
}

NowPlayingInfo titled(const std::string& title = "Song") {
    NowPlayingInfo info;
    info.set(MR::kTitle, text(title));
    return info;
}

std::set<std::string> keysOf(const json& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.insert(key);
    return keys;
}

json parsed(const StateLine& state, StateLine::ArtworkKeys keys = StateLine::ArtworkKeys::withBytes) {
    auto text = state.line(keys).serialised();
    EXPECT_TRUE(text.has_value());
    return json::parse(text.value_or("{}"));
}

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(ArtworkIdentity, KnownValueAndSampling) {
    EXPECT_EQ(ArtworkSupport::identity(bytesOf("abc")), "3-e16801510db89efd");

    // Up to 8,191 bytes every byte counts; from 8,192 bytes on only every second one.
    struct Case {
        std::size_t size;
        std::size_t changedIndex;
        bool changesHash;
    } cases[] = {
        {8191, 8190, true}, {8191, 1, true},      {8192, 8191, false}, {8192, 1, false},
        {8192, 8190, true}, {12287, 8191, false}, {12288, 3, true},    {12288, 4, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(c.size, 0x5A);
        const auto before = ArtworkSupport::identity(bytes);
        bytes[c.changedIndex] ^= 0xFF;
        EXPECT_EQ(ArtworkSupport::identity(bytes) != before, c.changesHash)
            << c.size << " bytes, index " << c.changedIndex;
        EXPECT_EQ(before.substr(0, before.find('-')), std::to_string(c.size));
        EXPECT_EQ(before.size() - before.find('-') - 1, 16u);
    }
}

TEST(ArtworkIdentity, Base64IsStandardWithPadding) {
    struct Case {
        std::string in, out;
    } cases[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"\xfb\xff\xbf", "+/+/"}};
    for (const auto& c : cases) EXPECT_EQ(ArtworkSupport::base64(bytesOf(c.in)), c.out) << c.in;
}

TEST(JsonLine, EscapesSolidusAndControlsAndReadsBack) {
    JsonLine line;
    line.add("v", int64_t{1})
        .add("mime", "image/png")
        .add("text", std::string("a\"b\\c\n\t\x01\xc3\xa9", 10))
        .add("ok", false);
    const auto text = line.serialised();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"v":1,"mime":"image\/png","text":"a\"b\\c\n\t\u0001é","ok":false})");
    EXPECT_EQ(json::parse(*text)["mime"], "image/png");
}

TEST(JsonLine, DoublesAreShortestAndReadBackExactly) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{12.5, "12.5"}, {0.1, "0.1"}, {3.0, "3"}, {1797147855.6810317, "1797147855.6810317"}, {1e-7, "1e-07"}};
    for (const auto& c : cases) {
        JsonLine line;
        line.add("x", c.value);
        EXPECT_EQ(line.serialised(), std::string("{\"x\":") + c.text + "}");
    }
    for (double value : {1.0 / 3.0, 2.0 / 3.0 * 1e300, 5e-324, -123456.789e-3}) {
        JsonLine line;
        line.add("x", value);
        EXPECT_EQ(json::parse(*line.serialised())["x"].get<double>(), value);
    }
}

TEST(JsonLine, UnwritableValuesFailTheWholeLine) {
    JsonLine badText;
    badText.add("title", std::string("\xff\xfe"));
    EXPECT_FALSE(badText.serialised());
    JsonLine badNumber;
    badNumber.add("x", std::nan(""));
    EXPECT_FALSE(badNumber.serialised());
}

TEST(StateLine, FullInfoGivesEveryKey) {
    NowPlayingInfo info = titled("Song");
    info.set(MR::kArtist, text("Artist"));
    info.set(MR::kAlbum, text("Album"));
    info.set(MR::kDuration, number(215.25));
    info.set(MR::kElapsedTime, number(12.5));
    info.set(MR::kPlaybackRate, number(1));
    info.set(MR::kTimestamp, date(1700000000.25));
    info.set(MR::kShuffleMode, number(3));
    info.set(MR::kRepeatMode, number(1));
    info.set(MR::kUniqueIdentifier, number(12345));
    info.set(MR::kArtworkData, data(bytesOf("abc")));
    info.set(MR::kArtworkMIMEType, text("image/jpeg"));
    StateLine state = StateLine::build(info, true, 1700000001.5);
    state.addPid(4242);
    state.addClient("org.example.player", "org.example.suite");

    const json line = parsed(state);
    EXPECT_EQ(line, json::parse(R"({"v":1,"type":"state","emittedAt":1700000001.5,"playing":true,"title":"Song",
        "artist":"Artist","album":"Album","duration":215.25,"elapsed":12.5,"rate":1,"timestamp":1700000000.25,
        "shuffle":3,"repeat":1,"trackId":"12345","artworkHash":"3-e16801510db89efd","artworkMime":"image/jpeg",
        "artwork":"YWJj","pid":4242,"bundleId":"org.example.player","parentBundleId":"org.example.suite"})"));
    EXPECT_TRUE(line["shuffle"].is_number_integer());
    EXPECT_TRUE(line["trackId"].is_string());
}

TEST(StateLine, InvalidNumbersAndIdentifierChoice) {
    // NaN duration, infinite elapsed time, fractional shuffle, a rate given as
    // text, and an empty content-item identifier that hides the unique one.
    NowPlayingInfo info = titled();
    info.set(MR::kDuration, number(std::nan("")));
    info.set(MR::kElapsedTime, number(std::numeric_limits<double>::infinity()));
    info.set(MR::kPlaybackRate, text("1.0"));
    info.set(MR::kShuffleMode, number(2.7));
    info.set(MR::kRepeatMode, number(-1.9));
    info.set(MR::kContentItemIdentifier, text(""));
    info.set(MR::kUniqueIdentifier, text("unique"));
    info.set(MR::kArtist, number(7));
    info.set(MR::kTimestamp, number(1700000000));  // a number, not a date
    const json line = parsed(StateLine::build(info, std::nullopt, 1.5));
    EXPECT_EQ(keysOf(line), (std::set<std::string>{"v", "type", "emittedAt", "title", "shuffle", "repeat", "trackId"}));
    EXPECT_EQ(line["shuffle"], 2);
    EXPECT_EQ(line["repeat"], -1);
    EXPECT_EQ(line["trackId"], "");
}

TEST(StateLine, ModesOutside32BitsAndIdentifierKinds) {
    struct Case {
        double mode;
        std::optional<int64_t> written;
    } modes[] = {{2147483647.9, 2147483647},
                 {-2147483648.5, -2147483648LL},
                 {2147483648.0, std::nullopt},
                 {1e10, std::nullopt},
                 {-1e300, std::nullopt}};
    for (const auto& c : modes) {
        NowPlayingInfo info = titled();
        info.set(MR::kShuffleMode, number(c.mode));
        const json line = parsed(StateLine::build(info, true, 0));
        if (c.written)
            EXPECT_EQ(line.value("shuffle", int64_t{0}), *c.written) << c.mode;
        else
            EXPECT_FALSE(line.contains("shuffle")) << c.mode;
    }

    struct IdCase {
        std::optional<InfoValue> content, unique;
        std::optional<std::string> trackId;
    } ids[] = {
        {std::nullopt, number(12345), "12345"},     {number(2.5), text("u"), "2.5"},
        {InfoValue{}, text("u"), std::nullopt},  // present, of another kind: nothing, the unique one is not read
        {std::nullopt, std::nullopt, std::nullopt}, {text("c"), text("u"), "c"},
    };
    for (const auto& c : ids) {
        NowPlayingInfo info = titled();
        if (c.content) info.set(MR::kContentItemIdentifier, *c.content);
        if (c.unique) info.set(MR::kUniqueIdentifier, *c.unique);
        const json line = parsed(StateLine::build(info, true, 0));
        if (c.trackId)
            EXPECT_EQ(line.value("trackId", ""), *c.trackId);
        else
            EXPECT_FALSE(line.contains("trackId"));
    }
}

TEST(StateLine, NothingPlayingCarriesOnlyTheSessionKeys) {
    NowPlayingInfo emptyTitle = titled("");
    emptyTitle.set(MR::kArtist, text("Artist"));
    emptyTitle.set(MR::kDuration, number(100));
    emptyTitle.set(MR::kArtworkData, data(bytesOf("abc")));
    NowPlayingInfo numericTitle;
    numericTitle.set(MR::kTitle, number(5));
    for (const auto& info : {std::optional<NowPlayingInfo>{}, std::optional(emptyTitle), std::optional(numericTitle)}) {
        StateLine state = StateLine::build(info, false, 10);
        state.addPid(0);  // not a process
        state.addClient("org.example.player", std::nullopt);
        EXPECT_EQ(keysOf(parsed(state)), (std::set<std::string>{"v", "type", "emittedAt", "playing", "bundleId"}));
        EXPECT_FALSE(state.artwork());
    }
}

TEST(StateLine, ArtworkSizeBounds) {
    struct Case {
        std::size_t size;
        bool hashed;
    } cases[] = {
        {0, false}, {1, true}, {ArtworkSupport::kMaxArtworkBytes, true}, {ArtworkSupport::kMaxArtworkBytes + 1, false}};
    for (const auto& c : cases) {
        NowPlayingInfo info = titled();
        info.set(MR::kArtworkData, data(std::vector<uint8_t>(c.size, 0)));
        info.set(MR::kArtworkMIMEType, text("image/png"));
        const StateLine state = StateLine::build(info, true, 0);
        EXPECT_EQ(state.artwork().has_value(), c.hashed) << c.size;
        const json line = parsed(state, StateLine::ArtworkKeys::identity);
        EXPECT_EQ(line.contains("artworkHash"), c.hashed) << c.size;
        EXPECT_EQ(line.contains("artworkMime"), c.hashed) << c.size;
    }
}

namespace {

StateLine withArtwork(std::vector<uint8_t> bytes) {
    NowPlayingInfo info = titled();
    info.set(MR::kArtworkData, data(std::move(bytes)));
    info.set(MR::kArtworkMIMEType, text("image/png"));
    return StateLine::build(info, true, 0);
}

}  // namespace

TEST(LineWriter, ArtworkBytesOnlyWhenTheIdentityChanges) {
    CapturedOutput output;
    LineWriter writer(output.sink());
    const auto a = bytesOf("image A");
    const auto b = bytesOf("image B");
    // A, A, nothing playing, A, B, A: the bytes go out with the first A, with B and with A again.
    writer.writeState(withArtwork(a));
    writer.writeState(withArtwork(a));
    writer.writeState(StateLine::build(std::nullopt, false, 0));
    writer.writeState(withArtwork(a));
    writer.writeState(withArtwork(b));
    writer.writeState(withArtwork(a));
    const auto lines = output.objects();
    ASSERT_EQ(lines.size(), 6u);
    const bool expected[] = {true, false, false, false, true, true};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].contains("artwork"), expected[i]) << i;
        EXPECT_EQ(lines[i].contains("artworkHash"), i != 2) << i;
    }
    EXPECT_EQ(lines[4]["artwork"], ArtworkSupport::base64(b));
    EXPECT_EQ(writer.lastArtworkHash(), ArtworkSupport::identity(a));
}

TEST(LineWriter, ArtworkIsRecordedOnlyOnceItsLineWasWritten) {
    CapturedOutput output;
    LineWriter writer(output.sink());
    output.refuse = true;
    writer.writeState(withArtwork(bytesOf("image A")));
    EXPECT_FALSE(writer.lastArtworkHash());
    output.refuse = false;
    writer.writeState(withArtwork(bytesOf("image A")));
    const auto lines = output.objects();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].contains("artwork"));
}

TEST(LineWriter, LineOverTheReaderLimitCarriesNoArtworkKeys) {
    CapturedOutput output;
    LineWriter writer(output.sink());
    // 8 MiB of 0xFF encode to base64 "////…", which escaped doubles to about 22 MB.
    const std::vector<uint8_t> slashes(ArtworkSupport::kMaxArtworkBytes, 0xFF);
    const std::vector<uint8_t> zeros(ArtworkSupport::kMaxArtworkBytes, 0x00);
    writer.writeState(withArtwork(slashes));
    writer.writeState(withArtwork(zeros));  // "AAAA…": 11.2 MB, within the limit
    const auto lines = output.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LE(lines[0].size() + 1, LineWriter::kMaxLineBytes);
    const json first = json::parse(lines[0]);
    EXPECT_EQ(first["title"], "Song");
    EXPECT_FALSE(first.contains("artworkHash") || first.contains("artworkMime") || first.contains("artwork"));
    EXPECT_LE(lines[1].size() + 1, LineWriter::kMaxLineBytes);
    EXPECT_TRUE(json::parse(lines[1]).contains("artwork"));
    EXPECT_EQ(writer.lastArtworkHash(), ArtworkSupport::identity(zeros));

    // The oversized artwork never became the last one sent: after it, a line with it again still lacks the keys.
    writer.writeState(withArtwork(slashes));
    EXPECT_FALSE(json::parse(output.lines().at(2)).contains("artworkHash"));
    EXPECT_EQ(writer.lastArtworkHash(), ArtworkSupport::identity(zeros));
}

TEST(LineWriter, EveryLineIsOneParsableObjectWithEscapedSolidus) {
    CapturedOutput output;
    LineWriter writer(output.sink());
    writer.writeState(withArtwork(std::vector<uint8_t>(300, 0xFF)));
    JsonLine bad;
    bad.add("v", int64_t{1}).add("type", "ack").add("command", std::string("\xc3"));
    writer.writeLine(bad);
    const auto lines = output.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("artworkMime":"image\/png")"), std::string::npos);
    EXPECT_NE(lines[0].find(R"(\/\/\/\/)"), std::string::npos);
    EXPECT_EQ(lines[0].find("\"/"), std::string::npos);
    EXPECT_EQ(lines[1], R"({"v":1,"type":"error","message":"encode failed"})");
    for (const auto& line : lines) {
        const json object = json::parse(line);
        EXPECT_EQ(object["v"], 1);
        EXPECT_TRUE(object["type"].is_string());
    }
}

}  // namespace ProtocolTests
