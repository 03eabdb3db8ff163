// The sound section's services against a private pulseaudio with two null sinks.

#include "Services/Audio/AudioService.h"
#include "Services/Audio/MixerService.h"

#include "IslandCore/Audio/AudioSupport.h"
#include "IslandCore/Audio/MixerSupport.h"
#include "IslandCore/Music/AudioLevelSupport.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/Modules/PulseAudioAppAudioTaps.h"
#include "Platform/Linux/Modules/PulseAudioHardware.h"

#include "PulseAudioServer.h"
#include "tests/Support/Eventually.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr double kDeadline = 20.0;

// The "Volume:" and "Mute:" lines of the only sink input.
std::string streamVolume(const PulseAudioServer& server) {
    const std::string out = server.pactl({"list", "sink-inputs"});
    std::string result;
    size_t at = 0;
    while ((at = out.find('\n', at)) != std::string::npos) {
        const size_t next = out.find('\n', at + 1);
        std::string line = out.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.starts_with("Volume:") || line.starts_with("Mute:")) result += line + "\n";
        at = next == std::string::npos ? out.size() : next;
        if (next == std::string::npos) break;
    }
    return result;
}

// The percentage pactl prints first in a "Volume:" line ("front-left: 40177 /  61% / …"), or -1.
int pactlPercent(const std::string& volume) {
    const size_t slash = volume.find('/');
    const size_t percent = volume.find('%', slash);
    if (slash == std::string::npos || percent == std::string::npos) return -1;
    return std::stoi(volume.substr(slash + 1, percent - slash - 1));
}

bool holdsDecibels(const PulseAudioServer& server, const std::string& decibels) {
    const std::string v = streamVolume(server);
    // Both channels of the stream show the value.
    const size_t first = v.find(decibels);
    return first != std::string::npos && v.find(decibels, first + 1) != std::string::npos;
}

class PulseAudioEndToEnd : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto& p : players) p.reset();
    }

    // A tone long enough to outlast the test, made once per test with sox.
    std::string tone() {
        const auto path = server.folder() / "tone.wav";
        if (!std::filesystem::exists(path))
            server.run("/usr/bin/sox",
                       {"-n", "-r", "44100", "-c", "2", path.string(), "synth", "60", "sine", "440", "vol", "0.1"});
        return path.string();
    }
    void play() { players.push_back(server.spawn("/usr/bin/paplay", {tone()})); }
    // paplay is pacat under another name: its binary is the app key, its name the row's.
    static std::string paplayKey() { return "pacat"; }

    PulseAudioServer server;
    std::vector<std::unique_ptr<ChildProcess>> players;
};

TEST_F(PulseAudioEndToEnd, DevicesVolumeAndDefaultOutput) {
    REQUIRE_PULSEAUDIO(server);
    VirtualMainQueue queue;
    PulseAudioHardware hardware(queue, server.address(), 0.2);
    AudioService audio(hardware);
    audio.start();
    ASSERT_TRUE(queue.runUntil([&] { return audio.outputs.value().size() == 2; }, kDeadline));
    EXPECT_TRUE(audio.inputs.value().empty());  // only the sinks' monitors
    const auto& outputs = audio.outputs.value();
    EXPECT_EQ(outputs[0].name, "Alpha");
    EXPECT_EQ(outputs[0].transport, AudioDeviceInfo::Transport::virtual_);
    EXPECT_NE(outputs[0].id, 0u);  // the server's sink 0
    EXPECT_EQ(audio.defaultOutput.value(), outputs[0].id);
    const uint32_t beta = outputs[1].id;

    server.pactl({"set-sink-volume", "@DEFAULT_SINK@", "40%"});
    EXPECT_TRUE(queue.runUntil(
        [&] { return AudioSupport::levelNumber(audio.volume.value(), audio.muted.value()) == 40; }, kDeadline));

    audio.setDefaultOutput(beta);
    EXPECT_TRUE(queue.runUntil([&] { return audio.defaultOutput.value() == beta; }, kDeadline));
    EXPECT_NE(server.pactl({"info"}).find("Default Sink: beta"), std::string::npos);

    audio.setMuted(true);
    EXPECT_TRUE(eventually(
        [&] {
            return server.pactl({"get-sink-mute", "beta"}).find("yes") != std::string::npos;
        },
        20s, 50ms));
}

TEST_F(PulseAudioEndToEnd, AnAppsVolumeAndMute) {
    REQUIRE_PULSEAUDIO(server);
    VirtualMainQueue queue;
    PulseAudioHardware hardware(queue, server.address(), 0.2);
    FakeUserDefaults defaults;
    MixerService mixer({hardware, queue, defaults, server.folder() / "journal.json", ::getpid(), {}});
    mixer.start();
    play();
    ASSERT_TRUE(queue.runUntil(
        [&] { return mixer.apps.value().size() == 1 && mixer.apps.value()[0].id == paplayKey(); }, kDeadline))
        << "no row for paplay";
    EXPECT_TRUE(mixer.apps.value()[0].playing);
    EXPECT_EQ(mixer.apps.value()[0].name, "paplay");

    mixer.setLevel(paplayKey(), 0.5);
    EXPECT_TRUE(queue.runUntil([&] { return holdsDecibels(server, "-12.04 dB"); }, kDeadline)) << streamVolume(server);
    EXPECT_TRUE(
        queue.runUntil([&] { return mixer.states.value().at(paplayKey()) == MixerTapState::running(); }, kDeadline));
    mixer.toggleMute(paplayKey());
    EXPECT_TRUE(queue.runUntil([&] { return streamVolume(server).find("Mute: yes") != std::string::npos; }, kDeadline));
    mixer.setLevel(paplayKey(), 1.0);
    EXPECT_TRUE(queue.runUntil(
        [&] { return holdsDecibels(server, "0.00 dB") && streamVolume(server).find("Mute: no") != std::string::npos; },
        kDeadline))
        << streamVolume(server);
}

// The mixer's row and the master read the percentages pactl reads: an app's
// stored level (from an earlier run) as the server's percent of the volume it
// gives the app, a volume set on that scale as that percent, and the master
// rounded as pactl rounds it.
TEST_F(PulseAudioEndToEnd, AppsAndTheMasterReadThePercentPactlReads) {
    REQUIRE_PULSEAUDIO(server);
    VirtualMainQueue queue;
    PulseAudioHardware hardware(queue, server.address(), 0.2);
    FakeUserDefaults defaults;
    const std::string stored = R"({"pacat":{"level":0.48,"muted":false}})";
    defaults.set(MixerService::kSettingsKey, DefaultsValue(DefaultsValue::Data(stored.begin(), stored.end())));
    MixerService mixer({hardware, queue, defaults, server.folder() / "journal.json", ::getpid(), {}});
    mixer.start();
    play();
    const auto shown = [&] {
        const MixerSetting& setting = mixer.settings.value().at(paplayKey());
        return MixerSupport::levelNumber(setting.level, setting.muted);
    };
    ASSERT_TRUE(queue.runUntil([&] { return pactlPercent(streamVolume(server)) == 61; }, kDeadline))
        << streamVolume(server);
    EXPECT_EQ(shown(), 61) << streamVolume(server);

    mixer.setVolume(paplayKey(), 0.35);
    EXPECT_TRUE(queue.runUntil([&] { return pactlPercent(streamVolume(server)) == 35; }, kDeadline))
        << streamVolume(server);
    EXPECT_EQ(shown(), 35);
    mixer.shutdown();

    AudioService audio(hardware);
    audio.start();
    for (const char* volume : {"15728", "65470", "24%"}) {
        server.pactl({"set-sink-volume", "@DEFAULT_SINK@", volume});
        const int percent = pactlPercent(server.pactl({"get-sink-volume", "@DEFAULT_SINK@"}));
        EXPECT_TRUE(queue.runUntil(
            [&] { return AudioSupport::levelNumber(audio.volume.value(), audio.muted.value()) == percent; }, kDeadline))
            << volume << ": pactl reads " << percent << " %, the volume row "
            << AudioSupport::levelNumber(audio.volume.value(), audio.muted.value());
    }
}

TEST_F(PulseAudioEndToEnd, AnEqualizerTapReadsOneTickOfAudioPerFragment) {
    // The server wakes the tap's thread once per fragment: it grants the
    // audio of one tick of the bars (1/30 s), not the 10 ms a default monitor
    // stream would get, and the blocks reach the analyser.
    REQUIRE_PULSEAUDIO(server);
    play();
    ASSERT_TRUE(eventually([&] { return !server.pactl({"list", "short", "sink-inputs"}).empty(); }, 20s, 50ms));
    const uint32_t stream = static_cast<uint32_t>(std::stoul(server.pactl({"list", "short", "sink-inputs"})));
    VirtualMainQueue queue;
    PulseAudioAppAudioTaps taps(queue, server.address());
    std::optional<AppAudioTaps::Result> result;
    taps.build(stream, [&](AppAudioTaps::Result r) { result = std::move(r); });
    ASSERT_TRUE(queue.runUntil([&] { return result.has_value(); }, kDeadline));
    auto* built = std::get_if<std::unique_ptr<AppAudioTap>>(&*result);
    ASSERT_TRUE(built && *built) << std::get<std::string>(*result);
    auto* tap = dynamic_cast<PulseAudioAppAudioTap*>(built->get());
    ASSERT_NE(tap, nullptr);
    const double rate = tap->box().sampleRate.load();
    EXPECT_NEAR(double(tap->grantedFragmentFrames()) / rate, AudioLevelSupport::tickInterval, 0.002)
        << tap->grantedFragmentFrames() << " frames at " << rate << " Hz";
    EXPECT_TRUE(eventually(
        [&] {
            const auto bands = tap->box().bandPowers();
            return tap->box().takePeak() > 0.05f && *std::max_element(bands.begin(), bands.end()) > 0;
        },
        20s))
        << "the tone never reached the analyser";
    tap->stop();
}

TEST_F(PulseAudioEndToEnd, TheServerGoingAndComingBack) {
    // The backend waits for a server that is not there yet, and reloads after a restart.
    VirtualMainQueue queue;
    if (!PulseAudioServer::installed()) REQUIRE_PULSEAUDIO(server);
    PulseAudioHardware hardware(queue, server.address(), 0.2);
    queue.runUntil([] { return false; }, 0.3);
    EXPECT_FALSE(hardware.state().available);
    EXPECT_TRUE(hardware.state().sinks.empty());

    REQUIRE_PULSEAUDIO(server);
    EXPECT_TRUE(
        queue.runUntil([&] { return hardware.state().available && hardware.state().sinks.size() == 2; }, kDeadline));
    server.stop();
    EXPECT_TRUE(
        queue.runUntil([&] { return !hardware.state().available && hardware.state().sinks.empty(); }, kDeadline));
    ASSERT_TRUE(server.start()) << server.failure();
    EXPECT_TRUE(
        queue.runUntil([&] { return hardware.state().available && hardware.state().sinks.size() == 2; }, kDeadline));
}

class MixerHelperProcess {
public:
    MixerHelperProcess(const PulseAudioServer& server, const std::filesystem::path& journal)
        : child_(server.spawn(std::string(TestPaths::bin()) + "/korvid-mixer-helper",
                              {server.address(), journal.string()}, true)) {}

    bool running() const { return child_ != nullptr; }
    void send(const std::string& line) {
        const std::string text = line + "\n";
        (void)!::write(child_->input().get(), text.data(), text.size());
    }
    // Waits for a line of output that equals `expected`.
    bool expect(const std::string& expected) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kDeadline);
        while (std::chrono::steady_clock::now() < end) {
            size_t at;
            while ((at = buffer_.find('\n')) != std::string::npos) {
                const std::string line = buffer_.substr(0, at);
                buffer_.erase(0, at + 1);
                if (line == expected) return true;
            }
            pollfd p{child_->output().get(), POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char chunk[256];
                const ssize_t n = ::read(child_->output().get(), chunk, sizeof chunk);
                if (n <= 0) return false;
                buffer_.append(chunk, static_cast<size_t>(n));
            }
        }
        return false;
    }
    ChildProcess& process() { return *child_; }

private:
    std::unique_ptr<ChildProcess> child_;
    std::string buffer_;
};

TEST_F(PulseAudioEndToEnd, ChangedVolumesAreGivenBack) {
    REQUIRE_PULSEAUDIO(server);
    play();
    ASSERT_TRUE(eventually([&] { return holdsDecibels(server, "0.00 dB"); }, 20s, 50ms)) << "paplay did not start";
    const auto journal = server.folder() / "journal.json";

    // A quit gives the volume back.
    {
        MixerHelperProcess helper(server, journal);
        ASSERT_TRUE(helper.running() && helper.expect("ready"));
        helper.send("level pacat 0.5");
        ASSERT_TRUE(helper.expect("running pacat"));
        EXPECT_TRUE(eventually([&] { return holdsDecibels(server, "-12.04 dB"); }, 20s, 50ms)) << streamVolume(server);
        helper.send("quit");
        EXPECT_TRUE(helper.expect("bye"));
        EXPECT_EQ(helper.process().reap(), 0);
        EXPECT_TRUE(holdsDecibels(server, "0.00 dB")) << streamVolume(server);
    }

    // A killed mixer leaves the volume changed; the next start gives it back.
    {
        MixerHelperProcess helper(server, journal);
        ASSERT_TRUE(helper.running() && helper.expect("ready"));
        helper.send("level pacat 0.5");
        ASSERT_TRUE(helper.expect("running pacat"));
        EXPECT_TRUE(eventually([&] { return holdsDecibels(server, "-12.04 dB"); }, 20s, 50ms));
        helper.process().signal(SIGKILL);
        helper.process().reap();
        EXPECT_TRUE(holdsDecibels(server, "-12.04 dB"));
    }
    {
        MixerHelperProcess helper(server, journal);
        ASSERT_TRUE(helper.running() && helper.expect("ready"));
        EXPECT_TRUE(eventually([&] { return holdsDecibels(server, "0.00 dB"); }, 20s, 50ms)) << streamVolume(server);
        helper.send("quit");
        EXPECT_TRUE(helper.expect("bye"));
    }

    // A stream that ended while changed: the server starts the app's next stream at our value,
    // and once no change is wanted the mixer gives it the ended stream's volume.
    VirtualMainQueue queue;
    PulseAudioHardware hardware(queue, server.address(), 0.2);
    FakeUserDefaults defaults;
    MixerService mixer({hardware, queue, defaults, journal, ::getpid(), {}});
    mixer.start();
    ASSERT_TRUE(queue.runUntil([&] { return !mixer.apps.value().empty(); }, kDeadline));
    mixer.setLevel(paplayKey(), 0.5);
    ASSERT_TRUE(queue.runUntil([&] { return holdsDecibels(server, "-12.04 dB"); }, kDeadline));
    players.clear();  // the stream ends
    ASSERT_TRUE(queue.runUntil([&] { return hardware.state().streams.empty(); }, kDeadline));
    mixer.resetLevel(paplayKey());
    queue.runUntil([] { return false; }, 0.1);
    play();
    EXPECT_TRUE(queue.runUntil([&] { return holdsDecibels(server, "0.00 dB"); }, kDeadline)) << streamVolume(server);
    mixer.shutdown();
}

}  // namespace
