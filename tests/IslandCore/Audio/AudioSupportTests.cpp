#include "IslandCore/Audio/AudioDeviceIds.h"
#include "IslandCore/Audio/AudioSupport.h"
#include "IslandCore/Audio/ChannelVolumes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using T = AudioDeviceInfo::Transport;
using AudioSupport::code;

TEST(AudioSupport, TransportFromCode) {
    const std::pair<uint32_t, T> cases[] = {
        {code("bltn"), T::builtIn},
        {code("blue"), T::bluetooth},
        {code("blea"), T::bluetooth},
        {code("usb "), T::usb},
        {code("USB "), T::other},
        {code("airp"), T::airPlay},
        {code("hdmi"), T::hdmi},
        {code("dprt"), T::hdmi},
        {code("virt"), T::virtual_},
        {code("grup"), T::virtual_},
        {0, T::other},
        {code("pci "), T::other},
    };
    for (const auto& [value, transport] : cases)
        EXPECT_EQ(AudioSupport::transport(value), transport) << AudioSupport::fourCC(value);
}

TEST(AudioSupport, FourCCMatchesMacRomanForEveryByte) {
    EXPECT_EQ(AudioSupport::fourCC(code("bltn")), "bltn");
    EXPECT_EQ(AudioSupport::fourCC(0), std::string(4, '\0'));

    // Each byte's character as python3's mac_roman codec decodes it, as UTF-8 hex, one per line.
    FILE* pipe = ::popen(
        "python3 -c \"import sys\nfor b in range(256): print(bytes([b]).decode('mac_roman').encode('utf-8').hex())\"",
        "r");
    if (!pipe) GTEST_SKIP() << "python3 cannot be started";
    std::vector<std::string> expected;
    char line[64];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        expected.push_back(text);
    }
    const int status = ::pclose(pipe);
    if (status != 0 || expected.size() != 256) GTEST_SKIP() << "python3 with the mac_roman codec is not available";

    for (uint32_t b = 0; b < 256; ++b) {
        // The byte in each of the four positions, padded with 'a'.
        const uint32_t value = (b << 24) | (uint32_t('a') << 16) | (uint32_t('a') << 8) | uint32_t('a');
        const std::string text = AudioSupport::fourCC(value);
        const std::string character = text.substr(0, text.size() - 3);
        std::string hex;
        for (unsigned char c : character) {
            char h[3];
            std::snprintf(h, sizeof h, "%02x", c);
            hex += h;
        }
        EXPECT_EQ(hex, expected[b]) << "byte " << b;
        const uint32_t last = (uint32_t('a') << 24) | (uint32_t('a') << 16) | (uint32_t('a') << 8) | b;
        EXPECT_EQ(AudioSupport::fourCC(last), "aaa" + character) << "byte " << b;
    }
}

TEST(AudioSupport, TransportCodeOfServerDevices) {
    using AudioSupport::DeviceTraits;
    struct Case {
        const char* name;
        DeviceTraits traits;
        uint32_t code;
    };
    const Case cases[] = {
        {"bluez sink", {{{"device.api", "bluez5"}, {"device.bus", "bluetooth"}}, ""}, code("blue")},
        {"bluetooth bus", {{{"device.bus", "bluetooth"}}, ""}, code("blue")},
        {"usb headset", {{{"device.api", "alsa"}, {"device.bus", "usb"}}, "analog-output"}, code("usb ")},
        {"network speaker", {{{"device.api", "raop"}}, ""}, code("airp")},
        {"hdmi port", {{{"device.bus", "pci"}}, "hdmi-output-0"}, code("hdmi")},
        {"hdmi profile", {{{"device.bus", "pci"}, {"device.profile.name", "HDMI-stereo"}}, ""}, code("hdmi")},
        {"onboard card", {{{"device.bus", "pci"}}, "analog-output-speaker"}, code("bltn")},
        {"soc codec", {{{"device.bus", "platform"}}, ""}, code("bltn")},
        {"internal form factor", {{{"device.form_factor", "internal"}}, ""}, code("bltn")},
        {"null sink", {{{"device.class", "abstract"}}, ""}, code("virt")},
        {"filter", {{{"device.class", "filter"}}, ""}, code("virt")},
        {"nothing known", {{{"device.class", "sound"}}, ""}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioSupport::transportCode(c.traits), c.code) << c.name;
}

TEST(AudioSupport, Symbols) {
    struct Case {
        const char* name;
        T transport;
        const char* output;
        const char* input;
    };
    const Case cases[] = {
        {"Kitchen AirPods Max", T::usb, "airpodsmax", "airpodsmax"},
        {"AIRPODS PRO", T::other, "airpodspro", "airpodspro"},
        {"AirPods", T::bluetooth, "airpods", "airpods"},
        {"Speakers", T::builtIn, "laptopcomputer", "mic"},
        {"Headset", T::bluetooth, "headphones", "mic"},
        {"DAC", T::usb, "hifispeaker", "mic"},
        {"Room", T::airPlay, "airplayaudio", "airplayaudio"},
        {"Monitor", T::hdmi, "tv", "tv"},
        {"Null", T::virtual_, "waveform", "waveform"},
        {"Thing", T::other, "speaker.wave.2", "mic"},
    };
    for (const Case& c : cases) {
        const AudioDeviceInfo device(1, c.name, c.transport, true, true);
        EXPECT_EQ(AudioSupport::symbol(device, false), c.output) << c.name;
        EXPECT_EQ(AudioSupport::symbol(device, true), c.input) << c.name;
    }
}

TEST(AudioSupport, SortedByGroupThenNameInEnUS) {
    const std::vector<AudioDeviceInfo> devices{{1, "A", T::virtual_, true, false},  {2, "b", T::usb, true, false},
                                               {3, "Z", T::bluetooth, true, false}, {4, "Y", T::builtIn, true, false},
                                               {5, "a", T::airPlay, true, false},   {6, "Same", T::hdmi, true, false},
                                               {7, "same", T::other, true, false}};
    std::vector<uint32_t> order;
    for (const auto& d : AudioSupport::sorted(devices, "en_US")) order.push_back(d.id);
    EXPECT_EQ(order, (std::vector<uint32_t>{4, 3, 5, 2, 6, 7, 1}));
}

TEST(AudioSupport, VolumeSymbol) {
    const std::pair<double, const char*> cases[] = {{0.0, "speaker.slash.fill"},
                                                    {0.001, "speaker.slash.fill"},
                                                    {0.0011, "speaker.wave.1.fill"},
                                                    {0.3399, "speaker.wave.1.fill"},
                                                    {0.34, "speaker.wave.2.fill"},
                                                    {0.67, "speaker.wave.3.fill"},
                                                    {std::numeric_limits<double>::quiet_NaN(), "speaker.wave.3.fill"}};
    for (const auto& [volume, symbol] : cases) EXPECT_EQ(AudioSupport::volumeSymbol(volume, false), symbol) << volume;
    EXPECT_EQ(AudioSupport::volumeSymbol(0.9, true), "speaker.slash.fill");
}

// The number beside a volume is the sound server's own percentage of its
// volume word (as pactl prints it: halves round up), whatever the row.
TEST(AudioSupport, LevelNumberIsTheSoundServersPercent) {
    const std::pair<uint32_t, int64_t> server[] = {{0, 0},       {327, 0},     {328, 1},    {15728, 24},
                                                   {8192, 13},   {26214, 40},  {32768, 50}, {39977, 61},
                                                   {65470, 100}, {65536, 100}, {98304, 100}};
    for (const auto& [volume, number] : server)
        EXPECT_EQ(AudioSupport::levelNumber(double(volume) / 65536.0, false), number) << volume;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double outside : {-1.0, nan, -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(AudioSupport::levelNumber(outside, false), 0) << outside;
    EXPECT_EQ(AudioSupport::levelNumber(0.8, true), 0);
}

TEST(AudioDeviceIds, NeverZeroAndKeptPerKindAndName) {
    AudioDeviceIds ids;
    const uint32_t sink = ids.id(AudioDeviceIds::Kind::sink, "alsa_output");
    const uint32_t source = ids.id(AudioDeviceIds::Kind::source, "alsa_output");
    EXPECT_NE(sink, 0u);
    EXPECT_NE(source, 0u);
    EXPECT_NE(sink, source);
    EXPECT_EQ(ids.id(AudioDeviceIds::Kind::sink, "alsa_output"), sink);
    EXPECT_EQ(ids.lookup(source), std::make_pair(AudioDeviceIds::Kind::source, std::string("alsa_output")));
    EXPECT_FALSE(ids.lookup(0));
}

TEST(ChannelVolumes, ScalingKeepsTheBalance) {
    using ChannelVolumes::kNorm;
    EXPECT_EQ(ChannelVolumes::scaled({kNorm, kNorm / 2}, kNorm / 2), (ChannelVolumes::Volumes{kNorm / 2, kNorm / 4}));
    EXPECT_EQ(ChannelVolumes::scaled({0, 0}, 1000), (ChannelVolumes::Volumes{1000, 1000}));
    EXPECT_EQ(ChannelVolumes::level({kNorm * 2}), 1.0);
    EXPECT_EQ(ChannelVolumes::fromLevel(0.4), 26214u);
    EXPECT_EQ(ChannelVolumes::fromLevel(std::numeric_limits<double>::quiet_NaN()), 0u);
    // A gain of 0.25 is −12.04 dB on the cubic curve.
    const double linear = std::pow(double(ChannelVolumes::fromLinear(0.25)) / kNorm, 3);
    EXPECT_NEAR(20 * std::log10(linear), -12.04, 0.005);
    EXPECT_EQ(ChannelVolumes::fromLinear(1.0), kNorm);
    EXPECT_EQ(ChannelVolumes::fromLinear(0.0), 0u);
}

}  // namespace
