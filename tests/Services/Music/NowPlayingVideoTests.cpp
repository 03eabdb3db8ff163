// Video detection and the watch-time log of the now-playing service.

#include "tests/Services/Music/NowPlayingTestBench.h"
#include "tests/Support/FullDisk.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using nlohmann::json;

class NowPlayingVideoTest : public NowPlayingTestBench {
protected:
    // A playing (or paused) session of `app` owned by process 4242.
    std::string session(const std::string& app, bool playing = true) {
        return state({{"bundleId", app}, {"pid", 4242}, {"playing", playing}, {"rate", playing ? 1 : 0}});
    }
    std::string read(const std::string& name) const {
        std::ifstream in(supportFile(name));
        return {std::istreambuf_iterator<char>(in), {}};
    }
    json watchFile() const { return json::parse(read("watchtime.json"), nullptr, false); }
    std::vector<std::string> supportFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "support"))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(NowPlayingVideoTest, KindFromTheApplicationAndItsWindows) {
    auto& s = started();
    EXPECT_EQ(s.mediaKind().value(), MediaKind::unknown);
    struct Case {
        const char* app;
        std::vector<WindowSample> windows;
        MediaKind kind;
    };
    const Case cases[] = {
        {"spotify", {{4242, 0, Rect(0, 0, 1280, 720), 1}}, MediaKind::audio},
        {"org.videolan.VLC", {}, MediaKind::video},
        {"org.example.player", {{4242, 0, Rect(10, 10, 1280, 720), 1}}, MediaKind::video},
        {"org.example.player", {{4242, 0, Rect(10, 10, 480, 270), 1}}, MediaKind::video},
        {"org.example.player", {{4242, 0, Rect(10, 10, 400, 300), 1}}, MediaKind::unknown},
        {"org.example.player", {{4242, WindowList::kFloatingLayer, Rect(10, 10, 1280, 720), 1}}, MediaKind::unknown},
        {"org.example.player", {{77, 0, Rect(10, 10, 1280, 720), 1}}, MediaKind::unknown},
        {"firefox", {{4242, 0, Rect(0, 0, 1280, 720), 1}}, MediaKind::unknown},
    };
    for (const auto& c : cases) {
        windows.setWindows(c.windows);
        children.emit(session(c.app));
        EXPECT_EQ(s.mediaKind().value(), c.kind) << c.app << " " << c.windows.size();
    }
    windows.setWindows(std::nullopt);
    children.emit(session("org.example.player"));
    EXPECT_EQ(s.mediaKind().value(), MediaKind::unknown) << "an unreadable window list has no large window";

    children.emit(state({{"bundleId", "org.example.player"}, {"pid", nullptr}}));
    EXPECT_EQ(s.mediaKind().value(), MediaKind::unknown);
    windows.setWindows(std::vector<WindowSample>{{4242, 0, Rect(0, 0, 1280, 720), 1}});
    children.emit(R"({"v":1,"type":"state"})");
    EXPECT_EQ(s.mediaKind().value(), MediaKind::unknown);
    EXPECT_FALSE(s.isPictureInPicture().value());
}

TEST_F(NowPlayingVideoTest, APictureInPicturePlayerOfTheBrowserOnScreen) {
    auto& s = started();
    const auto window = [](uint64_t id, const char* title, const char* windowClass, const char* instance,
                           bool onScreen) {
        WindowInfo info;
        info.sample = WindowSample{4242, 0, Rect(0, 0, id == 2 ? 320 : 1280, id == 2 ? 180 : 720), id};
        info.title = title;
        info.windowClass = windowClass;
        info.windowInstance = instance;
        info.onScreen = onScreen;
        return info;
    };
    const WindowInfo browser = window(1, "Lofi beats - YouTube \u2014 Mozilla Firefox", "firefox", "Navigator", true);
    const WindowInfo player = window(2, "Picture-in-Picture", "firefox", "Toolkit", true);
    const std::string video = state(
        {{"bundleId", "firefox"}, {"pid", 4242}, {"title", "Lofi beats - YouTube"}, {"playing", true}, {"rate", 1}});

    windows.setAllWindows(std::vector<WindowInfo>{browser, player});
    children.emit(video);
    ASSERT_EQ(s.mediaKind().value(), MediaKind::video);
    EXPECT_TRUE(s.isPictureInPicture().value());

    // The player closed: the next tick of the playing video sees it gone.
    windows.setAllWindows(std::vector<WindowInfo>{browser});
    queue.advance(NowPlayingService::kVideoTickInterval);
    EXPECT_FALSE(s.isPictureInPicture().value());

    // On another desktop it is not on screen.
    windows.setAllWindows(
        std::vector<WindowInfo>{browser, window(2, "Picture-in-Picture", "firefox", "Toolkit", false)});
    queue.advance(NowPlayingService::kVideoTickInterval);
    EXPECT_FALSE(s.isPictureInPicture().value());

    // Paused with the player showing; music never counts.
    windows.setAllWindows(std::vector<WindowInfo>{browser, player});
    children.emit(
        state({{"bundleId", "firefox"}, {"pid", 4242}, {"title", "Lofi beats - YouTube"}, {"playing", false}}));
    EXPECT_TRUE(s.isPictureInPicture().value());
    children.emit(session("spotify"));
    EXPECT_FALSE(s.isPictureInPicture().value());
}

TEST_F(NowPlayingVideoTest, RepeatedKindsAreNotRepublished) {
    auto& s = started();
    std::vector<MediaKind> seen;
    Cancellable c = s.mediaKind().sink([&](MediaKind k) { seen.push_back(k); });
    children.emit(session("vlc"));
    children.emit(session("vlc", false));
    children.emit(session("vlc"));
    children.emit(session("spotify"));
    EXPECT_EQ(seen, (std::vector<MediaKind>{MediaKind::unknown, MediaKind::video, MediaKind::audio}));
}

TEST_F(NowPlayingVideoTest, WatchTimeIsLoggedPerDayWhileAVideoPlays) {
    watchLogSetting = true;
    auto& s = started();
    children.emit(session("vlc"));
    EXPECT_TRUE(s.watchLog().value().days.empty()) << "the first tick of a stretch adds nothing";
    EXPECT_FALSE(std::filesystem::exists(supportFile("watchtime.json")));
    queue.advance(6);
    // 2026-01-01 00:00 UTC is 01:00 in Berlin.
    EXPECT_EQ(s.watchLog().value().days, (std::map<std::string, double>{{"2026-01-01", 6}}));
    EXPECT_EQ(watchFile(), json::parse(R"({"days":{"2026-01-01":6.0}})"));

    children.emit(session("vlc", false));
    queue.advance(300);
    children.emit(session("vlc"));
    queue.advance(3);
    EXPECT_EQ(s.watchLog().value().days.at("2026-01-01"), 9) << "nothing for the five paused minutes";

    children.emit(session("spotify"));
    queue.advance(30);
    EXPECT_EQ(s.watchLog().value().days.at("2026-01-01"), 9) << "music is not watched";

    children.emit(session("vlc"));
    s.stop();
    queue.advance(30);
    EXPECT_EQ(watchFile()["days"]["2026-01-01"], 9.0);
}

// The last seconds of a video, logged on a full disk, reach the file by
// themselves once there is room, though no video plays any more.
TEST_F(NowPlayingVideoTest, WatchTimeLoggedOnAFullDiskReachesTheFileOnceThereIsRoom) {
    watchLogSetting = true;
    started();
    children.emit(session("vlc"));
    queue.advance(6);
    ASSERT_EQ(watchFile(), json::parse(R"({"days":{"2026-01-01":6.0}})"));
    {
        FullDisk full;
        queue.advance(3);
        children.emit(session("vlc", false));
        queue.advance(30);
        EXPECT_EQ(watchFile(), json::parse(R"({"days":{"2026-01-01":6.0}})"));
    }
    queue.advance(15);
    EXPECT_EQ(watchFile(), json::parse(R"({"days":{"2026-01-01":9.0}})"));
}

TEST_F(NowPlayingVideoTest, AcrossMidnightInTheUsersTimeZone) {
    watchLogSetting = true;
    queue.advance(82798);  // 2026-01-01 23:59:58 in Berlin
    auto& s = started();
    children.emit(session("vlc"));
    queue.advance(3);
    EXPECT_EQ(s.watchLog().value().days, (std::map<std::string, double>{{"2026-01-02", 3}}));
}

TEST_F(NowPlayingVideoTest, TheFileIsReadOnceAndKeepsSixtyDays) {
    watchLogSetting = true;
    json days = json::object();
    for (int d = 0; d < 60; ++d) {
        char key[48];
        std::snprintf(key, sizeof key, "2025-%02d-%02d", d < 29 ? 11 : 12, d < 29 ? d + 2 : d - 28);
        days[key] = 60;
    }
    ASSERT_EQ(days.size(), 60u);
    std::ofstream(supportFile("watchtime.json")) << json{{"days", days}}.dump();

    auto& s = started();
    children.emit(session("vlc"));
    queue.advance(3);
    const auto& logged = s.watchLog().value().days;
    EXPECT_EQ(logged.size(), 60u);
    EXPECT_FALSE(logged.count("2025-11-02")) << "the 61st day pushes out the oldest";
    EXPECT_EQ(logged.at("2025-12-31"), 60);
    EXPECT_EQ(logged.at("2026-01-01"), 3);
    EXPECT_EQ(WatchTimeLog::fromJson(watchFile()), s.watchLog().value());
}

TEST_F(NowPlayingVideoTest, AnUnreadableFileIsKeptAside) {
    watchLogSetting = true;
    std::ofstream(supportFile("watchtime.json")) << "{\"days\": {\"2025-12-31\": \"lots\"}}";
    auto& s = started();
    children.emit(session("vlc"));
    queue.advance(3);
    EXPECT_EQ(supportFiles(), (std::vector<std::string>{"watchtime.json", "watchtime.json.unreadable-1767225603"}));
    EXPECT_EQ(read("watchtime.json.unreadable-1767225603"), "{\"days\": {\"2025-12-31\": \"lots\"}}");
    const auto app = logs.messages("app");
    EXPECT_NE(std::find(app.begin(), app.end(),
                        "watchtime.json is unreadable; moved it to watchtime.json.unreadable-1767225603"),
              app.end());
    EXPECT_EQ(s.watchLog().value().days, (std::map<std::string, double>{{"2026-01-01", 3}}));
}

TEST_F(NowPlayingVideoTest, WithTheSettingOffNothingIsReadOrWritten) {
    std::ofstream(supportFile("watchtime.json")) << "not json";
    auto& s = started();
    children.emit(session("vlc"));
    queue.advance(30);
    EXPECT_TRUE(s.watchLog().value().days.empty());
    EXPECT_EQ(supportFiles(), std::vector<std::string>{"watchtime.json"});
    EXPECT_EQ(read("watchtime.json"), "not json");
}

TEST_F(NowPlayingVideoTest, SwitchingTheLogOnContinuesTheStoredLog) {
    auto& s = make();
    std::ofstream(supportFile("watchtime.json")) << R"({"days":{"2025-12-30":40,"2025-12-31":12}})";
    s.continueWatchLog();
    EXPECT_EQ(s.watchLog().value().days, (std::map<std::string, double>{{"2025-12-30", 40}, {"2025-12-31", 12}}));

    std::filesystem::remove(supportFile("watchtime.json"));
    s.continueWatchLog();
    EXPECT_TRUE(s.watchLog().value().days.empty()) << "no file: an empty log";

    std::ofstream(supportFile("watchtime.json")) << "[1, 2]";
    s.continueWatchLog();
    EXPECT_TRUE(s.watchLog().value().days.empty()) << "not a log: an empty log";
}

}  // namespace
