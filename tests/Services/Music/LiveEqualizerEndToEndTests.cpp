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
#include "Platform/Linux/Modules/PulseAudioAppAudioTaps.h"
#include "Platform/Linux/Modules/PulseAudioHardware.h"
#include "Platform/PlayerScriptRunner.h"
#include "Services/Music/NowPlayingService.h"
#include "Platform/Linux/LineStreamProcess.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Audio/PulseAudioServer.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>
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

    // The same tone at two rates: opening the second makes the player a new stream.
    const std::string tone = (server.folder() / "tone.flac").string();
    const std::string otherRate = (server.folder() / "tone-44100.flac").string();
    for (const auto& [file, rate] : {std::pair{tone, "48000"}, std::pair{otherRate, "44100"}}) {
        auto made = runProgram({"sox", "-n", "-r", rate, "-c", "2", "--comment", "TITLE=Korvid Tone", file, "synth",
                                "60", "sine", "1000", "vol", "0.5"},
                               {}, 60s);
        ASSERT_TRUE(made && made->status == 0) << "sox could not make the tone";
    }
    TestProcess bus(
        {"dbus-run-session", "--", "sh", "-c", "printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null"},
        {});
    ASSERT_TRUE(bus.started());
    const auto address = bus.readLine(30s);
    ASSERT_TRUE(address && !address->empty()) << "dbus-run-session gave no bus address";
    std::map<std::string, std::optional<std::string>> environment = {{"DBUS_SESSION_BUS_ADDRESS", *address},
                                                                     {"DISPLAY", std::nullopt},
                                                                     {"KORVID_MEDIAREMOTE_SCENARIO", std::nullopt},
                                                                     {"KORVID_MEDIAREMOTE_PATH", std::nullopt}};
    for (const auto& [key, value] : server.clientEnvironment()) environment[key] = value;
    auto player = std::make_unique<TestProcess>(
        std::vector<std::string>{"mpv", "--no-config", std::string("--script=") + kMprisPlugin, "--ao=pulse",
                                 "--vo=null", "--no-terminal", "--loop-file=inf", tone},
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
    configuration.adapter = NowPlayingService::AdapterPaths::beside(TestPaths::bin());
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
    ASSERT_TRUE(until(queue, [&] {
        const auto& l = equalizer.currentLevels();
        return std::max_element(l.begin(), l.end()) - l.begin() == 2 && l[2] > 0.5f;
    })) << testing::PrintToString(equalizer.currentLevels());
    EXPECT_EQ(equalizer.tapApp(), "mpv");
    EXPECT_NE(server.pactl({"list", "short", "source-outputs"}), "");

    // The player's stream changes under the tap; each time the tap follows
    // and the bars keep moving with the tone.
    const auto column = [](const std::string& line, size_t n) {
        std::stringstream fields(line);
        std::string field;
        for (size_t i = 0; i <= n && std::getline(fields, field, '\t');) ++i;
        return field;
    };
    const auto rows = [&](const char* list) {
        std::vector<std::string> out;
        std::stringstream text(server.pactl({"list", "short", list}));
        for (std::string line; std::getline(text, line);)
            if (!line.empty()) out.push_back(line);
        return out;
    };
    const auto indexOf = [&](const char* list, const std::string& name) {
        for (const auto& row : rows(list))
            if (column(row, 1) == name) return column(row, 0);
        return std::string("?");
    };
    // The player's one stream: its index and its sink's index.
    const auto playerStream = [&]() -> std::optional<std::pair<std::string, std::string>> {
        const auto streams = rows("sink-inputs");
        if (streams.size() != 1) return std::nullopt;
        return std::pair{column(streams[0], 0), column(streams[0], 1)};
    };
    const auto recordingFrom = [&](const std::string& monitor) {
        const auto outputs = rows("source-outputs");
        return outputs.size() == 1 && column(outputs[0], 1) == indexOf("sources", monitor);
    };
    const auto toneOnTop = [&] {
        const auto& l = equalizer.currentLevels();
        return equalizer.levels.value().has_value() && std::max_element(l.begin(), l.end()) - l.begin() == 2 &&
               l[2] > 0.5f;
    };
    const auto followed = [&](const std::string& change, const std::function<bool()>& inServer,
                              const std::function<bool()>& tapFollowed) {
        SCOPED_TRACE(change);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(until(queue, inServer)) << "the sound server never showed the change";
        ASSERT_TRUE(until(queue, [&] { return tapFollowed() && toneOnTop(); }))
            << "log: " << testing::PrintToString(logs.messages("app"))
            << "; streams: " << server.pactl({"list", "short", "sink-inputs"})
            << "; recording: " << server.pactl({"list", "short", "source-outputs"});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::cout << "equalizer: bars move again " << seconds << " s after " << change << std::endl;
        // Still moving well after the 1.5 s a silent tap would last.
        until(
            queue, [] { return false; }, 2.0);
        EXPECT_TRUE(toneOnTop()) << testing::PrintToString(equalizer.currentLevels());
    };
    const auto before = playerStream();
    ASSERT_TRUE(before);
    const std::string alpha = indexOf("sinks", "alpha"), beta = indexOf("sinks", "beta");
    ASSERT_EQ(before->second, alpha);

    auto opened = runProgram({"playerctl", "--player=mpv", "open", "file://" + otherRate}, environment, 30s);
    ASSERT_TRUE(opened && opened->status == 0);
    followed(
        "the stream was replaced", [&] { return playerStream() && playerStream()->first != before->first; },
        [&] {
            const auto now = playerStream();
            return now && equalizer.tapStream() && std::to_string(*equalizer.tapStream()) == now->first;
        });

    server.pactl({"set-default-sink", "beta"});
    followed(
        "the default output changed", [&] { return playerStream() && playerStream()->second == beta; },
        [&] { return recordingFrom("beta.monitor"); });

    const auto moving = playerStream();
    ASSERT_TRUE(moving);
    server.pactl({"move-sink-input", moving->first, "alpha"});
    followed(
        "the stream was moved", [&] { return playerStream() && playerStream()->second == alpha; },
        [&] { return recordingFrom("alpha.monitor"); });

    // Paused: the tap goes, the bars go back to their pulse.
    ASSERT_TRUE(playerctl("pause"));
    ASSERT_TRUE(until(queue, [&] { return !equalizer.hasTap(); })) << "the tap outlived the pause";
    EXPECT_EQ(equalizer.levels.value(), std::nullopt);
    EXPECT_TRUE(until(queue, [&] { return server.pactl({"list", "short", "source-outputs"}).empty(); }));

    // Playing again, then mpv quits: nothing is left recording.
    ASSERT_TRUE(playerctl("play"));
    ASSERT_TRUE(until(queue, [&] { return equalizer.hasTap(); }));
    player.reset();
    EXPECT_TRUE(until(queue, [&] {
        return server.pactl({"list", "source-outputs"}).empty() && !equalizer.hasTap();
    })) << server.pactl({"list", "source-outputs"});
    EXPECT_EQ(liveChanges.front(), false);

    bars.cancel();
    service.stop();
    bus.closeInput();
    bus.wait(30s);
}

}  // namespace
