// Player notifications from MPRIS, against mpv players on a private session bus.

#include "Platform/Linux/MprisNotificationSource.h"

#include "Platform/Fake/VirtualMainQueue.h"
#include "tests/TestComponents.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;
using Environment = std::map<std::string, std::optional<std::string>>;

constexpr const char* kMprisPlugin = "/usr/lib/mpv-mpris/mpris.so";

TEST(MprisNotificationSourceTest, ApplicationIDsFromBusNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"org.mpris.MediaPlayer2.vlc", "vlc"},
        {"org.mpris.MediaPlayer2.mpv.instance1234", "mpv"},
        {"org.mpris.MediaPlayer2.chromium.instance5", "chromium"},
        {"org.mpris.MediaPlayer2.firefox.instance_1_23", "firefox.instance_1_23"},
        {"org.mpris.MediaPlayer2.foo.instance", "foo.instance"},
        {"org.mpris.MediaPlayer2.org.gnome.Rhythmbox3", "org.gnome.Rhythmbox3"},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(MprisNotificationSource::applicationIDForBusName(name), id) << name;
}

TEST(MprisNotificationSourceTest, PlayersPresentAtTheStartComeOncePlayingLast) {
    std::string missing;
    for (const char* program : {"dbus-run-session", "mpv", "playerctl", "sox"})
        if (!TestComponents::findProgram(program)) missing += std::string(" ") + program;
    if (!fs::exists(kMprisPlugin)) missing += " mpv-mpris";
    REQUIRE_COMPONENT(missing.empty(), "needs the Debian packages that scripts/setup installs; missing:" + missing);
    const fs::path folder = fs::temp_directory_path() / ("korvid-mpris-source-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* title : {"Playing Tone", "Paused Tone"}) {
        auto made = runProgram({"sox", "-n", "-r", "8000", "-c", "1", "--comment", std::string("TITLE=") + title,
                                (folder / (std::string(title) + ".flac")).string(), "synth", "30", "sine", "440"},
                               {}, 60s);
        ASSERT_TRUE(made && made->status == 0);
    }
    TestProcess bus(
        {"dbus-run-session", "--", "sh", "-c", "printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null"},
        {});
    const auto address = bus.readLine(30s);
    ASSERT_TRUE(address && !address->empty());
    const Environment environment{{"DBUS_SESSION_BUS_ADDRESS", *address}, {"DISPLAY", std::nullopt}};
    auto mpv = [&](const char* title, bool paused) {
        std::vector<std::string> arguments{
            "mpv",           "--no-config",    std::string("--script=") + kMprisPlugin, "--ao=null", "--vo=null",
            "--no-terminal", "--loop-file=inf"};
        if (paused) arguments.push_back("--pause");
        arguments.push_back((folder / (std::string(title) + ".flac")).string());
        return std::make_unique<TestProcess>(arguments, environment);
    };
    // Started one after the other, so the second gets the instance name.
    auto playing = mpv("Playing Tone", false);
    auto ready = [&](const std::string& expected) {
        for (int i = 0; i < 150; ++i) {
            auto listed = runProgram({"playerctl", "--all-players", "metadata", "--format", "{{title}} {{status}}"},
                                     environment, 30s);
            if (listed && listed->output.find(expected) != std::string::npos) return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    };
    ASSERT_TRUE(ready("Playing Tone Playing"));
    auto paused = mpv("Paused Tone", true);
    ASSERT_TRUE(ready("Paused Tone Paused"));

    VirtualMainQueue queue;
    MprisNotificationSource source([&queue](std::function<void()> work) { queue.post(std::move(work)); }, *address);
    std::vector<std::pair<PlayerNotificationSupport::Source, json>> seen;
    Cancellable observing = source.observe([&](const auto& from, const json& info) { seen.emplace_back(from, info); });
    ASSERT_TRUE(queue.runUntil([&] { return seen.size() >= 2; }, 30));
    EXPECT_EQ(seen[0].second.value("Name", ""), "Paused Tone");
    EXPECT_EQ(seen[0].second.value("Player State", ""), "Paused");
    EXPECT_EQ(seen[1].second.value("Name", ""), "Playing Tone");
    EXPECT_EQ(seen[1].second.value("Player State", ""), "Playing");
    EXPECT_NEAR(seen[1].second.value("Total Time", 0.0), 30000, 500) << "milliseconds";
    EXPECT_TRUE(seen[1].second.contains("Playback Position"));
    EXPECT_TRUE(seen[1].second["Track ID"].is_string());
    EXPECT_EQ(seen[1].first.notificationName, "org.mpris.MediaPlayer2.mpv");
    EXPECT_EQ(seen[1].first.bundleID, "mpv");
    EXPECT_TRUE(seen[0].first.notificationName.starts_with("org.mpris.MediaPlayer2.mpv.instance"));
    EXPECT_EQ(seen[0].first.bundleID, "mpv");

    paused.reset();
    ASSERT_TRUE(queue.runUntil(
        [&] {
            return seen.back().second == json{{"Player State", "Stopped"}};
        },
        30))
        << "a player leaving is a stop";
    EXPECT_EQ(seen.back().first.notificationName, seen[0].first.notificationName);

    observing.cancel();
    const size_t count = seen.size();
    ASSERT_TRUE(runProgram({"playerctl", "--player=mpv", "pause"}, environment, 30s));
    queue.runUntil([] { return false; }, 0.5);
    EXPECT_EQ(seen.size(), count) << "nothing after cancelling";

    playing.reset();
    bus.closeInput();
    bus.wait(30s);
    fs::remove_all(folder);
}

}  // namespace
