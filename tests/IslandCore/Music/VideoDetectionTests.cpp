// Telling video from music, and the daily watch-time log.

#include "IslandCore/Music/VideoDetectionSupport.h"
#include "IslandCore/Music/WatchTimeLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using VideoDetectionSupport::kind;
using Id = std::optional<std::string>;

TEST(VideoDetectionTest, KindOfASession) {
    struct Case {
        Id bundleID, parentBundleID;
        const char* title;
        const char* artist;
        bool largeWindow;
        MediaKind kind;
    };
    const Case cases[] = {
        {"com.apple.Music", {}, "Song", "", true, MediaKind::audio},
        {"org.videolan.vlc", {}, "Song", "", false, MediaKind::video},
        {"com.colliderli.iina", {}, "x", "", false, MediaKind::video},
        // The desktop-file ids of the same applications on Linux.
        {"vlc", {}, "x", "", false, MediaKind::video},
        {"org.videolan.VLC", {}, "x", "", false, MediaKind::video},
        {"spotify", {}, "x", "", true, MediaKind::audio},
        {"com.spotify.Client", {}, "x", "", true, MediaKind::audio},
        {"firefox", {}, "Lofi beats - YouTube", "", true, MediaKind::video},
        {"firefox-esr", {}, "x", "", true, MediaKind::unknown},
        {"org.example.tool", "chromium", "Twitch", "", false, MediaKind::video},
        {"google-chrome", {}, "x", "", true, MediaKind::unknown},
        {"com.google.Chrome", {}, "Vimeo", "", false, MediaKind::video},
        {"brave-browser", {}, "Netflix", "", false, MediaKind::video},
        {"microsoft-edge", {}, "mubi", "", false, MediaKind::video},
        {"opera", {}, "crunchyroll", "", false, MediaKind::video},
        {"vivaldi-stable", {}, "puhutv", "", false, MediaKind::video},
        // The parent decides; a browser child of a browser parent is judged by its words.
        {"com.apple.WebKit.WebContent", "com.apple.Safari", "Lofi beats - YouTube", "", false, MediaKind::video},
        {"com.apple.WebKit.WebContent", "com.apple.Safari", "Lofi beats", "music.youtube.com", false, MediaKind::audio},
        {"com.apple.WebKit.WebContent", "org.example.unlisted", "YouTube", "", false, MediaKind::video},
        {"com.spotify.client", "org.videolan.vlc", "x", "", false, MediaKind::video},
        {"com.apple.Safari", {}, "Maximum Effort", "", false, MediaKind::unknown},
        {"com.apple.Safari", {}, "HBO Max", "", false, MediaKind::video},
        {"com.apple.Safari", {}, "Max", "", false, MediaKind::video},
        {"com.apple.Safari", {}, "Show", "MAX", false, MediaKind::video},
        {"com.apple.Safari", {}, "Disney+ Originals", "", false, MediaKind::video},
        {"com.apple.Safari", {}, "max+", "", false, MediaKind::unknown},
        {"com.apple.Safari", {}, "Ünïcode max!", "", false, MediaKind::video},
        {"com.apple.Safari", {}, "no keyword", "", true, MediaKind::unknown},
        {"org.example.app", {}, "x", "", true, MediaKind::video},
        {"org.example.app", {}, "x", "", false, MediaKind::unknown},
        {{}, {}, "x", "", true, MediaKind::video},
        {{}, {}, "YouTube", "", false, MediaKind::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kind(c.bundleID, c.parentBundleID, c.title, c.artist, c.largeWindow), c.kind)
            << c.bundleID.value_or("-") << " / " << c.parentBundleID.value_or("-") << " / " << c.title << " / "
            << c.artist;
}

TEST(VideoDetectionTest, BrowsersPictureInPictureWindows) {
    const struct {
        const char* title;
        const char* windowClass;
        const char* instance;
        bool expected;
    } cases[] = {
        {"Picture-in-Picture", "firefox", "Toolkit", true},
        {"Picture-in-Picture", "firefox-esr", "Toolkit", true},
        {"Picture in picture", "Google-chrome", "google-chrome", true},
        {"Picture in Picture", "Chromium", "chromium", true},
        {"Picture in picture", "Brave-browser", "brave-browser", true},
        {"Picture in picture", "Microsoft-edge", "microsoft-edge", true},
        {"  picture-in-picture ", "Vivaldi-stable", "vivaldi-stable", true},
        {"Picture-in-Picture", "Navigator", "firefox", true},  // the class on the instance's side
        {"Picture-in-Picture", "mpv", "gl", false},  // not a browser
        {"Picture-in-Picture - Mozilla Firefox", "firefox", "Navigator", false},  // a page about it
        {"Lofi beats - YouTube — Mozilla Firefox", "firefox", "Navigator", false},
        {"", "firefox", "Toolkit", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoDetectionSupport::isPictureInPictureWindow(c.title, c.windowClass, c.instance), c.expected)
            << c.title << " / " << c.windowClass;
}

TEST(WatchTimeLogTest, DayKeysFollowTheCalendarsTimeZone) {
    // 2026-03-01 00:30 UTC is still February 28th in New York and already March 1st in Tokyo.
    const Date moment = Date::fromSecondsSince1970(1772325000);
    EXPECT_EQ(WatchTimeLog::dayKey(moment, Calendar::utc()), "2026-03-01");
    EXPECT_EQ(WatchTimeLog::dayKey(moment, Calendar("America/New_York")), "2026-02-28");
    EXPECT_EQ(WatchTimeLog::dayKey(moment, Calendar("Asia/Tokyo")), "2026-03-01");
    EXPECT_EQ(WatchTimeLog::dayKey(moment, Calendar("Not/A_Zone")), "2026-03-01");
    EXPECT_EQ(WatchTimeLog::dayKey(Date::fromSecondsSince1970(-1), Calendar::utc()), "1969-12-31");
    EXPECT_EQ(WatchTimeLog::dayKey(Date::fromSecondsSince1970(NAN), Calendar::utc()), "0000-00-00");
    EXPECT_EQ(Calendar("Europe/Berlin").timeZoneID(), "Europe/Berlin");
}

TEST(WatchTimeLogTest, AddingAcrossMidnightAndCaps) {
    const Calendar berlin("Europe/Berlin");
    // 2026-01-10 23:59:58 in Berlin (UTC+1).
    const Date beforeMidnight = Date::fromSecondsSince1970(1768085998);
    WatchTimeLog log;
    log.add(beforeMidnight, beforeMidnight.adding(3), 120, berlin);
    EXPECT_EQ(log.days, (std::map<std::string, double>{{"2026-01-11", 3}}));
    EXPECT_EQ(log.seconds(beforeMidnight.adding(3), berlin), 3);
    EXPECT_EQ(log.seconds(beforeMidnight, berlin), 0);

    log.add(beforeMidnight.adding(3), beforeMidnight.adding(603), 120, berlin);
    EXPECT_EQ(log.days["2026-01-11"], 123) << "ten minutes count as the 120 s cap";
    const WatchTimeLog before = log;
    log.add(beforeMidnight.adding(10), beforeMidnight, 120, berlin);
    log.add(beforeMidnight, beforeMidnight.adding(10), 0, berlin);
    log.add(beforeMidnight, beforeMidnight.adding(NAN), 120, berlin);
    EXPECT_EQ(log, before);
}

TEST(WatchTimeLogTest, PruningKeepsTheLatestDays) {
    WatchTimeLog log;
    const Calendar utc = Calendar::utc();
    const Date start = Date::fromSecondsSince1970(1767225600);  // 2026-01-01
    for (int day = 0; day < 61; ++day) {
        const Date t = start.adding(day * 86400.0 + 3600);
        log.add(t, t.adding(3), 120, utc);
        log.prune(60);
    }
    EXPECT_EQ(log.days.size(), 60u);
    EXPECT_FALSE(log.days.count("2026-01-01"));
    EXPECT_TRUE(log.days.count("2026-01-02"));
    EXPECT_TRUE(log.days.count("2026-03-02"));
    log.prune(100);
    EXPECT_EQ(log.days.size(), 60u);
    log.prune(0);
    EXPECT_TRUE(log.days.empty());
}

TEST(WatchTimeLogTest, Coding) {
    WatchTimeLog log;
    log.days = {{"2026-01-02", 3.5}, {"2026-01-01", 120}};
    EXPECT_EQ(log.toJson().dump(), R"({"days":{"2026-01-01":120.0,"2026-01-02":3.5}})");
    EXPECT_EQ(WatchTimeLog::fromJson(log.toJson()), log);
    EXPECT_EQ(WatchTimeLog::fromJson(nlohmann::json::parse(R"({"days":{}})")), WatchTimeLog{});
    for (const char* bad : {R"({})", R"({"days":[]})", R"({"days":{"2026-01-01":"3"}})", R"([])"})
        EXPECT_EQ(WatchTimeLog::fromJson(nlohmann::json::parse(bad)), std::nullopt) << bad;
}

}  // namespace
