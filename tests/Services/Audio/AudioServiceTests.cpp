#include "Services/Audio/AudioService.h"

#include "Platform/Fake/FakeAudioHardware.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace AudioTestSupport;
using ChannelVolumes::kNorm;

class AudioServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioHardwareState s;
        s.available = true;
        s.sinks = {device(0, "alpha", "Alpha"),
                   device(1, "beta", "Beta"),
                   device(2, "tap", "Korvid Mixer Music"),
                   device(3, "other", "My Korvid Mixer"),
                   device(4, "hdmi", "Monitor", {{"device.bus", "pci"}}),
                   device(5, "usb", "Headset", {{"device.bus", "usb"}})};
        s.sources = {device(0, "alpha.monitor", "Monitor of Alpha"),
                     device(1, "mic", "Microphone", {{"device.bus", "pci"}}),
                     device(2, "usb.in", "Headset", {{"device.bus", "usb"}})};
        s.sources[0].isMonitor = true;
        s.sinks[4].activePort = "hdmi-output-0";
        s.defaultSink = "alpha";
        s.defaultSource = "mic";
        hardware.setState(s);
        queue.runDue();
    }

    const AudioDeviceInfo* output(const std::string& name) const {
        for (const auto& d : service.outputs.value())
            if (d.name == name) return &d;
        return nullptr;
    }

    VirtualMainQueue queue;
    FakeAudioHardware hardware{queue};
    AudioService service{hardware, "en_US"};
};

TEST_F(AudioServiceTest, ListsDevicesWithOurIdsAndHidesOurOwn) {
    EXPECT_TRUE(service.outputs.value().empty());  // nothing before start
    service.start();
    std::vector<std::string> names;
    for (const auto& d : service.outputs.value()) names.push_back(d.name);
    // Built-in first, then USB and HDMI by name, then virtual; "Korvid Mixer…" hidden, a later mention is not.
    EXPECT_EQ(names, (std::vector<std::string>{"Headset", "Monitor", "Alpha", "Beta", "My Korvid Mixer"}));
    for (const auto& d : service.outputs.value()) {
        EXPECT_NE(d.id, 0u);
        EXPECT_TRUE(d.hasOutput);
        EXPECT_FALSE(d.hasInput);
    }
    EXPECT_EQ(output("Monitor")->transport, AudioDeviceInfo::Transport::hdmi);
    // Inputs: no monitors; the microphone and the USB headset's input, which has an id of its own.
    ASSERT_EQ(service.inputs.value().size(), 2u);
    EXPECT_EQ(service.inputs.value()[0].name, "Microphone");
    EXPECT_EQ(service.inputs.value()[1].name, "Headset");
    EXPECT_NE(service.inputs.value()[1].id, output("Headset")->id);
    // Server sink 0 is the default, and our id for it is not 0.
    EXPECT_EQ(service.defaultOutput.value(), output("Alpha")->id);
    EXPECT_EQ(service.defaultInput.value(), service.inputs.value()[0].id);
    EXPECT_TRUE(service.canSetVolume.value());
    EXPECT_DOUBLE_EQ(service.volume.value(), 1.0);

    // A second start installs nothing more.
    service.start();
    int reloads = 0;
    Cancellable c = service.outputs.publisher().dropFirst().sink([&](const auto&) { ++reloads; });
    hardware.update([](AudioHardwareState& s) { s.sinks.push_back(device(9, "new", "Zeta")); });
    queue.runDue();
    EXPECT_EQ(reloads, 1);
}

TEST_F(AudioServiceTest, SetVolumeClampsKeepsBalanceAndUnmutes) {
    service.start();
    struct Case {
        double value;
        bool mutedBefore;
        double published;
        uint32_t loudest;
        bool unmuteWritten;
    };
    const Case cases[] = {{1.5, false, 1.0, kNorm, false},
                          {-1.0, false, 0.0, 0, false},
                          {0.0, true, 0.0, 0, false},
                          {0.2, true, 0.2f, ChannelVolumes::fromLevel(0.2f), true}};
    for (const Case& c : cases) {
        hardware.update([](AudioHardwareState& s) { s.sinks[0].volumes = {kNorm, kNorm / 2}; });
        service.setMuted(c.mutedBefore);
        queue.runDue();
        hardware.clearWrites();
        service.setVolume(c.value);
        EXPECT_DOUBLE_EQ(service.volume.value(), c.published) << c.value;
        ASSERT_FALSE(hardware.writes().empty()) << c.value;
        const auto& write = hardware.writes()[0];
        EXPECT_EQ(write.what, "sinkVolume");
        EXPECT_EQ(write.target, "alpha");
        EXPECT_EQ(ChannelVolumes::max(write.volumes), c.loudest) << c.value;
        if (c.loudest > 1) {
            EXPECT_NEAR(double(write.volumes[1]) / write.volumes[0], 0.5, 1e-4) << "balance kept";
        }
        const bool unmuted =
            hardware.writes().size() > 1 && hardware.writes()[1].what == "sinkMute" && !hardware.writes()[1].flag;
        EXPECT_EQ(unmuted, c.unmuteWritten) << c.value;
        EXPECT_EQ(service.muted.value(), c.mutedBefore && !c.unmuteWritten) << c.value;
        queue.runDue();
    }
}

TEST_F(AudioServiceTest, DefaultSwitchesShowOnceTheServerReportsThem) {
    LogCapture log;
    service.start();
    const uint32_t alpha = output("Alpha")->id, beta = output("Beta")->id;

    service.setDefaultOutput(beta);
    EXPECT_EQ(service.defaultOutput.value(), alpha);  // not before the server says so
    queue.runDue();
    EXPECT_EQ(service.defaultOutput.value(), beta);

    // Volume follows the default: B's changes show while B is the default, A's again after switching back.
    hardware.update([](AudioHardwareState& s) { s.sinks[1].volumes = {kNorm / 4, kNorm / 4}; });
    queue.runDue();
    EXPECT_DOUBLE_EQ(service.volume.value(), 0.25);
    service.setDefaultOutput(alpha);
    queue.runDue();
    hardware.update([](AudioHardwareState& s) {
        s.sinks[0].muted = true;
        s.sinks[1].volumes = {kNorm / 8, kNorm / 8};
    });
    queue.runDue();
    EXPECT_DOUBLE_EQ(service.volume.value(), 1.0);
    EXPECT_TRUE(service.muted.value());

    // A refused switch changes nothing and is logged with the status.
    hardware.refuse("defaultSink", 1);
    service.setDefaultOutput(beta);
    queue.runDue();
    EXPECT_EQ(service.defaultOutput.value(), alpha);
    EXPECT_EQ(log.messages("app"), (std::vector<std::string>{"Set default audio device failed: -1"}));
    // An input id is not an output.
    hardware.clearWrites();
    service.setDefaultOutput(service.inputs.value()[0].id);
    EXPECT_TRUE(hardware.writes().empty());
}

TEST_F(AudioServiceTest, WithoutADefaultOutputTheLastVolumeStays) {
    service.start();
    hardware.update([](AudioHardwareState& s) { s.sinks[0].volumes = {kNorm / 2, kNorm / 2}; });
    queue.runDue();
    hardware.update([](AudioHardwareState& s) {
        s.defaultSink.clear();
        s.sinks[1].muted = true;
    });
    queue.runDue();
    EXPECT_EQ(service.defaultOutput.value(), 0u);
    EXPECT_DOUBLE_EQ(service.volume.value(), 0.5);
    EXPECT_FALSE(service.canSetVolume.value());
    EXPECT_FALSE(service.muted.value());

    // The server goes away: empty lists, nothing to set.
    hardware.setState(AudioHardwareState{});
    queue.runDue();
    EXPECT_TRUE(service.outputs.value().empty());
    EXPECT_FALSE(service.canSetVolume.value());
}

}  // namespace
