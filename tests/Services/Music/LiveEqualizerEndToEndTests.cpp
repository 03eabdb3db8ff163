// The live equalizer end to end: a private pulseaudio with a null sink, a
// private session bus, mpv (with its MPRIS plugin) playing a 1 kHz tone into
// the sound server, the real now-playing adapter, and taps through libpulse.

#include "Services/Music/LiveEqualizer.h"

#include "Platform/Fake/FakeArtworkDecoder.h"
#include "Platform/Fake/FakePlayerNotificationSource.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWindowList.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/PulseAudioAppAudioTaps.h"
#include "Platform/Linux/PulseAudioHardware.h"
#include "Platform/PlayerScriptRunner.h"
#include "Services/Music/NowPlayingService.h"
#include "Services/Shell/LineStreamProcess.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Audio/PulseAudioServer.h"
#include "tests/TestComponents.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr double kWait = 30;  // seconds of real time a condition may take
constexpr const char* kMprisPlugin = "/usr/lib/mpv-mpris/mpris.so";

// Lets virtual time run along with real time (the debounce and the 30 Hz
// tick are on the virtual clock, the sound on the real one) until `condition`
// holds or `seconds` of real time passed.
bool until(VirtualMainQueue& queue, const std::function<bool()>& condition, double seconds = kWait) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (queue.runUntil(condition, 1.0 / 30)) return true;
        queue.advance(1.0 / 30);
    }
    return condition();
}

TEST(LiveEqualizerEndToEnd, BarsFollowMpvThroughTheSoundServer) {
    PulseAudioServer server;
    REQUIRE_PULSEAUDIO(server);
    std::string missing;
    for (const char* program : {"dbus-run-session", "mpv", "playerctl", "sox"})
        if (!TestComponents::findProgram(program)) missing += std::string(" ") + program;
    if (!fs::exists(kMprisPlugin)) missing += " mpv-mpris";
    REQUIRE_COMPONENT(missing.empty(), "needs the Debian packages that scripts/setup installs; missing:" + missing);

    const std::string tone = (server.folder() / "tone.flac").string();
    auto made = runProgram({"sox", "-n", "-r", "48000", "-c", "2", "--comment", "TITLE=Korvid Tone", tone, "synth", "60",
                            "sine", "1000", "vol", "0.5"},
                           {}, 60s);
    ASSERT_TRUE(made && made->status == 0) << "sox could not make the tone";
    TestProcess bus({"dbus-run-session", "--", "sh", "-c", "printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null"},
                    {});
    ASSERT_TRUE(bus.started());
    const auto address = bus.readLine(30s);
    ASSERT_TRUE(address && !address->empty()) << "dbus-run-session gave no bus address";
    std::map<std::string, std::optional<std::string>> environment = {
        {"DBUS_SESSION_BUS_ADDRESS", *address}, {"DISPLAY", std::nullopt}, {"KORVID_MEDIAREMOTE_SCENARIO", std::nullopt},
        {"KORVID_MEDIAREMOTE_PATH", std::nullopt}};
    for (const auto& [key, value] : server.clientEnvironment()) environment[key] = value;
    auto player = std::make_unique<TestProcess>(
        std::vector<std::string>{"mpv", "--no-config", std::string("--script=") + kMprisPlugin, "--ao=pulse", "--vo=null",
                                 "--no-terminal", "--loop-file=inf", tone},
        environment);
    ASSERT_TRUE(player->started());
    const auto playerctl = [&](const std::string& command) {
        auto result = runProgram({"playerctl", "--player=mpv", command}, environment, 30s);
        return result && result->status == 0;
    };

    LogCapture logs;
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, server.folder());
    FakeArtworkDecoder decoder;
    FakePlayerNotificationSource notifications;
    FakeWindowList windows;
    FakeWorkspace workspace;
    PulseAudioHardware hardware(queue, server.address(), 0.2);
    PulseAudioAppAudioTaps taps(queue, server.address());
    NowPlayingService::Configuration configuration;
    configuration.adapter = NowPlayingService::AdapterPaths::beside(KORVID_BIN_DIR);
    configuration.supportFolder = server.folder();
    configuration.adapterEnvironment = {{"DBUS_SESSION_BUS_ADDRESS", *address}};
    NowPlayingService service({queue, LineStreamProcess::factory(queue), decoder, notifications,
                               PlayerScriptRunner::unavailable(), windows, workspace},
                              configuration);
    LiveEqualizer equalizer({queue, settings, service, hardware, taps});
    std::vector<bool> liveChanges;
    Cancellable bars = equalizer.subscribe([&](const std::optional<std::vector<float>>& levels) {
        if (liveChanges.empty() || liveChanges.back() != levels.has_value()) liveChanges.push_back(levels.has_value());
    });
    service.start();

    // Playing: the bars go live, the 1 kHz band on top.
    ASSERT_TRUE(until(queue, [&] { return equalizer.levels.value().has_value(); }))
        << "no live levels; log: " << testing::PrintToString(logs.messages("app"))
        << "; streams: " << server.pactl({"list", "short", "sink-inputs"});
    ASSERT_TRUE(until(queue, 
        [&] {
            const auto& l = equalizer.currentLevels();
            return std::max_element(l.begin(), l.end()) - l.begin() == 2 && l[2] > 0.5f;
        }))
        << testing::PrintToString(equalizer.currentLevels());
    EXPECT_EQ(equalizer.tapApp(), "mpv");
    EXPECT_NE(server.pactl({"list", "short", "source-outputs"}), "");

    // Paused: the tap goes, the bars go back to their pulse.
    ASSERT_TRUE(playerctl("pause"));
    ASSERT_TRUE(until(queue, [&] { return !equalizer.hasTap(); }))
        << "the tap outlived the pause";
    EXPECT_EQ(equalizer.levels.value(), std::nullopt);
    EXPECT_TRUE(until(queue, [&] { return server.pactl({"list", "short", "source-outputs"}).empty(); }));

    // Playing again, then mpv quits: nothing is left recording.
    ASSERT_TRUE(playerctl("play"));
    ASSERT_TRUE(until(queue, [&] { return equalizer.hasTap(); }));
    player.reset();
    EXPECT_TRUE(until(queue, [&] { return server.pactl({"list", "source-outputs"}).empty() && !equalizer.hasTap(); }))
        << server.pactl({"list", "source-outputs"});
    EXPECT_EQ(liveChanges.front(), false);

    bars.cancel();
    service.stop();
    bus.closeInput();
    bus.wait(30s);
}

}  // namespace
