// A countdown's end rings through the real sound player: libcanberra plays
// the theme's sound into a private sound server, where it shows as a stream
// of the application.

#include "../Audio/PulseAudioServer.h"

#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/Modules/CanberraSoundPlayer.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Timers/TimerService.h"
#include "Settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

TEST(TimerSoundEndToEndTest, ACountdownEndPlaysItsSoundOnTheSoundServer) {
    PulseAudioServer server;
    REQUIRE_PULSEAUDIO(server);
    // libcanberra finds the server through the environment, as in a session.
    for (const auto& [name, value] : server.clientEnvironment()) ::setenv(name.c_str(), value.c_str(), 1);

    CanberraSoundPlayer sounds;
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, server.folder() / "support");
    LiveActivityCenter center(queue);
    TimerService timers(queue, defaults, settings, center, sounds);
    timers.setActive(true);
    timers.setDuration(60);
    timers.startCountdown();
    queue.advance(60.05);
    ASSERT_EQ(timers.finishedMessage().value(), "Time's up");

    // The alarm sound lasts a few seconds; its stream is there while it plays.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string streams;
    while (std::chrono::steady_clock::now() < deadline) {
        streams = server.pactl({"list", "sink-inputs"});
        if (streams.find("dev.korvid.Korvid") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(streams.find("dev.korvid.Korvid"), std::string::npos) << streams;
    EXPECT_NE(streams.find("alarm-clock-elapsed"), std::string::npos) << "the theme's event for the end sound";
}

}  // namespace
