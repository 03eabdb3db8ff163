#include "IslandCore/Music/LyricsCacheEntry.h"
#include "IslandCore/Music/LyricsSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using namespace LyricsSupport;

LyricLine at(double time, std::string text) { return {time, std::move(text)}; }
LyricLine plain(std::string text) { return {std::nullopt, std::move(text)}; }

TEST(LyricsParse, TimedLines) {
    struct Case {
        const char* text;
        std::vector<LyricLine> lines;
    };
    const Case cases[] = {
        {"[00:12.34]Hello", {at(12.34, "Hello")}},
        {"[01:02:50]Hi", {at(62.5, "Hi")}},
        {"[00:05.05]x", {at(5.05, "x")}},
        {"[00:10.00][00:20.00] Chorus", {at(10, "Chorus"), at(20, "Chorus")}},
        {"[00:10.00] [00:20.00] Chorus", {at(10, "[00:20.00] Chorus")}},
        {"Intro [00:05.00]\n[00:06.00]Six", {at(6, "Six")}},
        {"[00:05.00]", {at(5, "")}},
        {"  \t[00:05.00]  Indented  \u3000", {at(5, "Indented")}},
        {"[ti:Song]\n[ar:Artist]\n[00:01]One", {at(1, "One")}},
        {"[00:20.00]B\n[00:10.00]A\n[00:10.00]A2", {at(10, "A"), at(10, "A2"), at(20, "B")}},
        {"[00:01.00]One\r\n[00:02.00]Two\r\n", {at(1, "One"), at(2, "Two")}},
        {"[00:01.00]One\rStill one", {at(1, "One\rStill one")}},
        {"Plain\n[00:03.00]Timed\nAlso plain", {at(3, "Timed")}},
        {"[100:00]Long", {at(6000, "Long")}},
        {"[00:\u0663\u0664]Arabic digits count as 0 seconds", {at(0, "Arabic digits count as 0 seconds")}},
    };
    for (const auto& c : cases) {
        const Lyrics lyrics = parse(c.text);
        EXPECT_EQ(lyrics.lines, c.lines) << c.text;
        EXPECT_TRUE(lyrics.isSynced()) << c.text;
    }
}

TEST(LyricsParse, OffsetTag) {
    struct Case {
        const char* text;
        double offset;
    };
    const Case cases[] = {
        {"[offset:+250]\n[00:01]x", 0.25},
        {"[OFFSET: -500 ]\n[00:01]x", -0.5},
        {"[offset:abc]\n[00:01]x", 0},
        {"[offset:100]\n[offset:inf]\n[offset:1e999]\n[offset:0x10]\n[00:01]x", 0.1},
        {"[offset:100]\n[offset:200]\n[00:01]x", 0.2},
        {"[offset:250]\nNo time tags", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.text).embeddedOffset, c.offset) << c.text;
}

TEST(LyricsParse, PlainText) {
    const Lyrics lyrics = parse("\n\nOne\n\nTwo\n\n");
    EXPECT_EQ(lyrics.lines, (std::vector<LyricLine>{plain("One"), plain(""), plain("Two")}));
    EXPECT_FALSE(lyrics.isSynced());
    EXPECT_EQ(parse("").lines, std::vector<LyricLine>{});
    EXPECT_EQ(parse("\n \n\t\n").lines, std::vector<LyricLine>{});
    EXPECT_EQ(parse("[ti:Only metadata]").lines, std::vector<LyricLine>{});
}

TEST(LyricsSupportTest, CurrentLine) {
    const Lyrics lyrics{{at(10, "a"), plain("gap"), at(20, "b")}, 0};
    const std::pair<double, std::optional<size_t>> cases[] = {{5, std::nullopt}, {10, 0}, {15, 0}, {25, 2}};
    for (const auto& [position, index] : cases) EXPECT_EQ(currentLineIndex(lyrics, position, 0), index) << position;
    EXPECT_EQ(currentLineIndex(Lyrics{{at(10, "a"), at(20, "b")}, 0.5}, 5, 5), 0u);
    EXPECT_EQ(currentLineIndex(Lyrics{{plain("a"), plain("b")}, 0}, 100, 0), std::nullopt);
}

TEST(LyricsSupportTest, LookupQuery) {
    using Items = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(lrclibQuery("Song", "Artist", "", 215.5),
              (Items{{"track_name", "Song"}, {"artist_name", "Artist"}, {"duration", "216"}}));
    EXPECT_EQ(lrclibQuery("", "", "Album", 2.4),
              (Items{{"track_name", ""}, {"artist_name", ""}, {"album_name", "Album"}, {"duration", "2"}}));
    for (std::optional<double> none :
         {std::optional<double>(0), std::optional<double>(-5), std::optional<double>(INFINITY),
          std::optional<double>(NAN), std::optional<double>(), std::optional<double>(1e300)})
        EXPECT_EQ(lrclibQuery("S", "A", "", none).size(), 2u) << none.value_or(-1);
}

TEST(LyricsSupportTest, CacheKeys) {
    EXPECT_EQ(cacheKey(""), "14650fb0739d0383");
    EXPECT_EQ(cacheKey("abc"), "e16801510db89efd");
}

TEST(LyricsCoding, RoundTripAndTheOptionalTime) {
    const Lyrics lyrics{{at(1.5, "One"), plain("")}, -0.25};
    const nlohmann::json json = lyrics.toJson();
    EXPECT_EQ(json.dump(), R"({"embeddedOffset":-0.25,"lines":[{"text":"One","time":1.5},{"text":""}]})");
    EXPECT_EQ(Lyrics::fromJson(json), lyrics);
    EXPECT_EQ(
        Lyrics::fromJson(nlohmann::json::parse(R"({"lines":[{"text":"x","time":null}],"embeddedOffset":0})"))->lines,
        std::vector<LyricLine>{plain("x")});
    for (const char* bad :
         {R"({"lines":[]})", R"({"embeddedOffset":0})", R"({"lines":[{"time":1}],"embeddedOffset":0})",
          R"({"lines":[{"text":"x","time":"1"}],"embeddedOffset":0})"})
        EXPECT_EQ(Lyrics::fromJson(nlohmann::json::parse(bad)), std::nullopt) << bad;
}

TEST(LyricsSupportTest, LookupAnswers) {
    const auto answer = decodeLookupAnswer(R"({"id":3,"syncedLyrics":"","plainLyrics":"Words","instrumental":false})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(lookupText(*answer), "Words");
    EXPECT_EQ(lookupText(*decodeLookupAnswer(R"({"syncedLyrics":"[00:01.00]A","plainLyrics":"B"})")), "[00:01.00]A");
    const auto nulls = decodeLookupAnswer(R"({"syncedLyrics":null,"plainLyrics":null,"instrumental":null})");
    ASSERT_TRUE(nulls);
    EXPECT_EQ(lookupText(*nulls), "");
    EXPECT_FALSE(nulls->instrumental);
    for (const char* bad : {"", "[]", "null", R"({"syncedLyrics":1})", R"({"instrumental":"yes"})", "{"})
        EXPECT_FALSE(decodeLookupAnswer(bad)) << bad;
}

TEST(LyricsSupportTest, ImportedTextDropsTheMarkAndNeedsUTF8) {
    EXPECT_EQ(importedText("\xEF\xBB\xBF[00:01.00]Caf\xC3\xA9"), "[00:01.00]Caf\xC3\xA9");
    EXPECT_EQ(importedText("\xF0\x9F\x8E\xB5 note"), "\xF0\x9F\x8E\xB5 note");
    EXPECT_EQ(importedText(""), "");
    // Stray continuation, overlong, surrogate, above U+10FFFF, truncated.
    for (const char* bad : {"\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ab\xE2\x82"})
        EXPECT_FALSE(importedText(bad)) << testing::PrintToString(std::string(bad));
}

TEST(LyricsCacheEntryCoding, ShapesAndTheReferenceDate) {
    const Lyrics lyrics{{at(1.5, "One")}, 0};
    const LyricsCacheEntry found{lyrics, LyricsSource::online, 0.5, std::nullopt};
    EXPECT_EQ(
        found.toJson(),
        nlohmann::json::parse(
            R"({"lyrics":{"lines":[{"time":1.5,"text":"One"}],"embeddedOffset":0},"source":"online","offset":0.5})"));
    EXPECT_EQ(LyricsCacheEntry::fromJson(found.toJson()), found);

    // Ten seconds after midnight UTC on 1 January 2001.
    const auto notFound = LyricsCacheEntry::decode(R"({"offset":0,"notFoundAt":10})");
    ASSERT_TRUE(notFound);
    EXPECT_EQ(notFound->notFoundAt, Date::fromSecondsSince1970(978307210));
    EXPECT_EQ(notFound->toJson().dump(), R"({"notFoundAt":10.0,"offset":0.0})");

    EXPECT_EQ(LyricsCacheEntry::decode(R"({"offset":-1,"lyrics":null,"source":null,"notFoundAt":null})"),
              (LyricsCacheEntry{std::nullopt, std::nullopt, -1, std::nullopt}));
    for (const char* bad : {"", "[]", R"({})", R"({"offset":"0"})", R"({"offset":0,"source":"web"})",
                            R"({"offset":0,"notFoundAt":"x"})", R"({"offset":0,"lyrics":{"lines":[]}})"})
        EXPECT_FALSE(LyricsCacheEntry::decode(bad)) << bad;
}

}  // namespace
