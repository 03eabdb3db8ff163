// The MPRIS backend against a real player on a private session bus: mpv with
// its MPRIS plugin playing a generated tone.

#include "tests/Support/Eventually.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <thread>
#include <unistd.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace MprisTests {

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Environment = std::map<std::string, std::optional<std::string>>;

const std::string kHost = std::string(TestPaths::bin()) + "/korvid-np-host";
const std::string kLibrary = std::string(TestPaths::lib()) + "/libKorvidNowPlaying.so";
constexpr const char* kMprisPlugin = "/usr/lib/mpv-mpris/mpris.so";

}  // namespace

TEST(Mpris, ReportsAndControlsARealPlayer) {
    std::string missing;
    for (const char* program : {"dbus-run-session", "mpv", "playerctl", "sox"})
        if (!TestComponents::findProgram(program)) missing += std::string(" ") + program;
    if (!fs::exists(kMprisPlugin)) missing += " mpv-mpris";
    REQUIRE_COMPONENT(missing.empty(), "needs the Debian packages that scripts/setup installs; missing:" + missing);

    const fs::path folder = fs::temp_directory_path() / ("korvid-np-mpris-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string tone = (folder / "tone.flac").string();
    auto made = runProgram(
        {"sox", "-n", "-r", "44100", "-c", "2", "--comment", "TITLE=Korvid Tone", tone, "synth", "60", "sine", "440"},
        {}, 60s);
    ASSERT_TRUE(made && made->status == 0) << "sox could not make the tone";

    // A private session bus that lives until its input is closed.
    TestProcess bus(
        {"dbus-run-session", "--", "sh", "-c", "printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null"},
        {});
    ASSERT_TRUE(bus.started());
    const auto address = bus.readLine(30s);
    ASSERT_TRUE(address && !address->empty()) << "dbus-run-session gave no bus address";
    const Environment environment{{"DBUS_SESSION_BUS_ADDRESS", *address},
                                  {"KORVID_MEDIAREMOTE_SCENARIO", std::nullopt},
                                  {"KORVID_MEDIAREMOTE_PATH", std::nullopt},
                                  {"DISPLAY", std::nullopt},
                                  {"KORVID_NP_ARG", std::nullopt}};
    {
        TestProcess player({"mpv", "--no-config", std::string("--script=") + kMprisPlugin, "--ao=null", "--vo=null",
                            "--no-terminal", "--loop-file=inf", tone},
                           environment);
        ASSERT_TRUE(player.started());

        auto snapshot = [&] {
            Environment env = environment;
            env["KORVID_NP_MODE"] = "snapshot";
            auto result = runProgram({kHost, kLibrary}, env, 30s);
            if (!result || result->status != 0) return json::object();
            return json::parse(result->output, nullptr, false);
        };

        json state;
        EXPECT_TRUE(eventually(
            [&] {
                state = snapshot();
                return state.value("title", "") == "Korvid Tone" && state.value("playing", false);
            },
            60s, 200ms))
            << "last state: " << state.dump();
        EXPECT_TRUE(state.value("pid", 0) > 0);
        EXPECT_EQ(state.value("bundleId", ""), "mpv");
        EXPECT_FALSE(state.contains("parentBundleId"));  // MPRIS has no counterpart
        EXPECT_NEAR(state.value("duration", 0.0), 60.0, 0.5);

        Environment command = environment;
        command["KORVID_NP_MODE"] = "command";
        command["KORVID_NP_ARG"] = "toggle";
        auto toggled = runProgram({kHost, kLibrary}, command, 30s);
        ASSERT_TRUE(toggled);
        EXPECT_EQ(toggled->status, 0);
        EXPECT_EQ(json::parse(toggled->output), (json{{"v", 1}, {"type", "ack"}, {"command", "toggle"}, {"ok", true}}));

        // Checked independently of our own code.
        std::string status;
        EXPECT_TRUE(eventually(
            [&] {
                auto result = runProgram({"playerctl", "--player=mpv", "status"}, environment, 30s);
                status = result ? result->output : "";
                return status == "Paused\n";
            },
            30s, 200ms))
            << "playerctl says: " << status;
        EXPECT_TRUE(eventually([&] { return snapshot().value("playing", true) == false; }, 30s, 200ms));

        // Watch mode follows a change made elsewhere: the player's own signal
        // brings a fresh line, with no command from us.
        Environment watch = environment;
        watch["KORVID_NP_MODE"] = "watch";
        TestProcess adapter({kHost, kLibrary}, watch);
        ASSERT_TRUE(adapter.started());
        auto first = adapter.readLine(30s);
        ASSERT_TRUE(first);
        EXPECT_EQ(json::parse(*first).value("playing", true), false);
        auto resumed = runProgram({"playerctl", "--player=mpv", "play"}, environment, 30s);
        ASSERT_TRUE(resumed && resumed->status == 0);
        bool sawPlaying = false;
        const auto deadline = TestProcess::Clock::now() + 30s;
        while (!sawPlaying && TestProcess::Clock::now() < deadline) {
            auto line = adapter.readLine(deadline - TestProcess::Clock::now());
            if (!line) break;
            sawPlaying = json::parse(*line).value("playing", false);
        }
        EXPECT_TRUE(sawPlaying);
        adapter.closeInput();
        EXPECT_EQ(adapter.wait(30s), 0);
    }
    bus.closeInput();
    EXPECT_TRUE(bus.wait(30s).has_value());
    fs::remove_all(folder);
}

}  // namespace MprisTests
