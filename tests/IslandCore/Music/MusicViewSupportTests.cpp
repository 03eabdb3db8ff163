#include "IslandCore/Music/MusicViewSupport.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace MusicViewSupport;

NowPlayingSnapshot playing(std::optional<double> elapsed, std::optional<double> duration, Date at) {
    NowPlayingSnapshot snapshot;
    snapshot.title = "Song";
    snapshot.artist = "Band";
    snapshot.elapsed = elapsed;
    snapshot.duration = duration;
    snapshot.rate = 1;
    snapshot.isPlaying = true;
    snapshot.sampledAt = at;
    return snapshot;
}

const Date t0 = Date::fromSecondsSince1970(1'800'000'000);

TEST(MusicViewSupportTest, TimesAndTheDraggedPosition) {
    EXPECT_EQ(elapsedText(std::nullopt), "--:--");
    EXPECT_EQ(remainingText(std::nullopt, 185), "-3:05");
    EXPECT_EQ(remainingText(185, 185), "0:00");
    EXPECT_EQ(remainingText(10, std::nullopt), "");

    // A 200 s track dragged to a quarter shows 0:50 and -2:30; without the drag the played position.
    const auto snapshot = playing(100, 200, t0);
    EXPECT_EQ(elapsedText(shownPosition(snapshot, t0.adding(3), 0.25)), "0:50");
    EXPECT_EQ(remainingText(shownPosition(snapshot, t0.adding(3), 0.25), 200), "-2:30");
    EXPECT_EQ(elapsedText(shownPosition(snapshot, t0.adding(3), std::nullopt)), "1:43");
    EXPECT_EQ(shownPosition(playing(100, std::nullopt, t0), t0, 0.25), 100) << "no duration: the drag means nothing";
}

TEST(MusicViewSupportTest, Subtitles) {
    struct Case {
        const char* artist;
        const char* album;
        bool showAlbum;
        const char* expected;
    };
    for (const auto& c : {Case{"Band", "Album", true, "Band \u2014 Album"}, Case{"Band", "Album", false, "Band"},
                          Case{"", "Album", true, "Album"}, Case{"", "", true, ""}, Case{"Band", "", true, "Band"}}) {
        NowPlayingSnapshot snapshot;
        snapshot.artist = c.artist;
        snapshot.album = c.album;
        EXPECT_EQ(subtitle(snapshot, c.showAlbum), c.expected) << c.artist << "/" << c.album;
    }
}

TEST(MusicViewSupportTest, TheLargestTransportThatFits) {
    EXPECT_DOUBLE_EQ(metrics(TransportSize::large).naturalWidth(), 172.4);
    EXPECT_DOUBLE_EQ(metrics(TransportSize::medium).naturalWidth(), 149);
    EXPECT_DOUBLE_EQ(metrics(TransportSize::small).primarySymbol(), 14.95);
    struct Case {
        double width;
        TransportSize expected;
    };
    for (const auto& c :
         {Case{173, TransportSize::large}, Case{172, TransportSize::medium}, Case{150, TransportSize::medium},
          Case{148, TransportSize::small}, Case{20, TransportSize::small}})
        EXPECT_EQ(fittingTransportSize(c.width), c.expected) << c.width;
}

TEST(MusicViewSupportTest, TheThreeLineWindow) {
    const Lyrics lyrics{{{1.0, "One"}, {2.0, ""}, {3.0, "Three"}}, 0};
    using Texts = std::array<std::string, 3>;
    EXPECT_EQ(lyricsWindow(lyrics, std::nullopt).texts, (Texts{" ", "\u266A", "One"})) << "before the first line";
    EXPECT_EQ(lyricsWindow(lyrics, 0).texts, (Texts{" ", "One", "\u266A"}));
    EXPECT_EQ(lyricsWindow(lyrics, 1).texts, (Texts{"One", "\u266A", "Three"})) << "an empty line is a note";
    EXPECT_EQ(lyricsWindow(lyrics, 2).texts, (Texts{"\u266A", "Three", " "})) << "the last line";
}

TEST(MusicViewSupportTest, OffsetTextIgnoresTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(offsetText(0), "+0.0s");
    EXPECT_EQ(offsetText(-0.0), "+0.0s");
    EXPECT_EQ(offsetText(0.5), "+0.5s");
    EXPECT_EQ(offsetText(-1.0), "-1.0s");
    EXPECT_EQ(offsetText(12.25), "+12.3s");
    if (previous) std::setlocale(LC_NUMERIC, "C");
}

TEST(MusicViewSupportTest, WatchTimeAndAppNames) {
    EXPECT_EQ(watchTimeText(3725, "%@ today"), "\u00B7 1:02:05 today");
    EXPECT_EQ(watchTimeText(65, "%@ today"), "\u00B7 1:05 today");
    EXPECT_EQ(appName("Music.app"), "Music");
    EXPECT_EQ(appName("Firefox"), "Firefox");
}

TEST(MusicViewSupportTest, CompactWings) {
    EXPECT_EQ(leftWing(MusicLeftWing::appIcon, false), LeftWingShows::placeholder);
    EXPECT_EQ(leftWing(MusicLeftWing::appIcon, true), LeftWingShows::appIcon);
    EXPECT_EQ(leftWing(MusicLeftWing::none, true), LeftWingShows::nothing);
    auto snapshot = playing(75.4, 200, t0);
    EXPECT_EQ(leftWingAccessibilityLabel(snapshot, "Music"), "Song, Band");
    snapshot.artist = "";
    EXPECT_EQ(leftWingAccessibilityLabel(snapshot, "Music"), "Song, ");
    EXPECT_EQ(leftWingAccessibilityLabel(std::nullopt, "Music"), "Music");

    using Shows = RightWing::Shows;
    // Elapsed counts up once a second while playing.
    EXPECT_EQ(rightWing(MusicRightWing::elapsed, snapshot, MediaKind::audio, false, t0).text, "1:15");
    EXPECT_EQ(rightWing(MusicRightWing::elapsed, snapshot, MediaKind::audio, false, t0.adding(1)).text, "1:16");
    snapshot.elapsed.reset();
    const auto noElapsed = rightWing(MusicRightWing::elapsed, snapshot, MediaKind::audio, false, t0);
    EXPECT_EQ(noElapsed.shows, Shows::elapsed);
    EXPECT_EQ(noElapsed.text, "");

    // Without a snapshot elapsed falls back to still bars, or the video symbol.
    const auto bars = rightWing(MusicRightWing::elapsed, std::nullopt, MediaKind::audio, false, t0);
    EXPECT_EQ(bars.shows, Shows::bars);
    EXPECT_FALSE(bars.animating);
    EXPECT_EQ(rightWing(MusicRightWing::elapsed, std::nullopt, MediaKind::video, true, t0).symbol, "pip.fill");
    EXPECT_EQ(rightWing(MusicRightWing::equalizer, snapshot, MediaKind::video, false, t0).symbol,
              "play.rectangle.fill");
    EXPECT_TRUE(rightWing(MusicRightWing::equalizer, snapshot, MediaKind::audio, false, t0).animating);
    snapshot.isPlaying = false;
    EXPECT_FALSE(rightWing(MusicRightWing::equalizer, snapshot, MediaKind::audio, false, t0).animating);
    EXPECT_EQ(rightWing(MusicRightWing::none, snapshot, MediaKind::video, false, t0).shows, Shows::nothing);
}

}  // namespace
