#include "IslandCore/Audio/ChannelVolumes.h"
#include "IslandCore/Audio/MixerSetting.h"
#include "IslandCore/Audio/MixerSupport.h"

#include "../AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using MixerSupport::Buffer;

TEST(MixerSetting, NeedsTapAndGain) {
    struct Case {
        double level;
        bool muted;
        bool needsTap;
        float gain;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {1.0, false, false, 1.0f}, {0.995, false, false, 0.990025f}, {0.9949, false, true, 0.98982f},
        {1.0, true, true, 0.0f},   {0.5, false, true, 0.25f},        {-0.3, false, true, 0.0f},
        {1.7, false, false, 1.0f}, {0.0, true, true, 0.0f},          {nan, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        const MixerSetting s(c.level, c.muted);
        EXPECT_EQ(s.needsTap(), c.needsTap) << c.level << " muted " << c.muted;
        EXPECT_NEAR(s.gain(), c.gain, 1e-5) << c.level << " muted " << c.muted;
    }
}

TEST(MixerSetting, JsonNeedsBothKeys) {
    EXPECT_FALSE(MixerSetting::fromJson(nlohmann::json::parse(R"({"level": 0.5})")));
    EXPECT_FALSE(MixerSetting::fromJson(nlohmann::json::parse(R"({"level": "0.5", "muted": false})")));
    EXPECT_FALSE(MixerSetting::fromJson(nlohmann::json::parse(R"({"level": 0.5, "muted": 0})")));
    EXPECT_EQ(MixerSetting::fromJson(nlohmann::json::parse(R"({"level": 0.5, "muted": false})")),
              MixerSetting(0.5, false));
    EXPECT_EQ(MixerSetting(0.25, true).toJson().dump(), R"({"level":0.25,"muted":true})");

    // One bad member makes the whole stored map unreadable.
    EXPECT_FALSE(MixerSetting::mapFromJson(nlohmann::json::parse(R"({"a": {"level": 1, "muted": true}, "b": {}})")));
    const auto map = MixerSetting::mapFromJson(nlohmann::json::parse(R"({"a": {"level": 0.3, "muted": true}})"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->at("a"), MixerSetting(0.3, true));
}

TEST(MixerSupport, AppBundleID) {
    struct Case {
        std::optional<std::string> in;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"com.apple.WebKit.GPU", "com.apple.Safari"},
        {"com.apple.webkit.GPU", "com.apple.webkit.GPU"},
        {"org.mozilla.plugincontainer", "org.mozilla.firefox"},
        {"org.mozilla.plugincontainer.x", "org.mozilla.plugincontainer.x"},
        {"com.example.Browser.helper.Renderer", "com.example.Browser"},
        {"com.example.Browser.Helper", "com.example.Browser"},
        {"com.example.App.HELPER", "com.example.App"},
        {".helper.x", ""},
        {"firefox", "firefox"},
    };
    for (const Case& c : cases) EXPECT_EQ(MixerSupport::appBundleID(c.in), c.out) << c.in.value_or("(none)");
}

TEST(MixerSupport, IsSystemProcess) {
    EXPECT_FALSE(MixerSupport::isSystemProcess(std::nullopt));
    EXPECT_TRUE(MixerSupport::isSystemProcess("com.apple.siri"));
    EXPECT_FALSE(MixerSupport::isSystemProcess("com.apple.Siri"));
    EXPECT_TRUE(MixerSupport::isSystemProcess("dev.korvid.Korvid"));
    EXPECT_FALSE(MixerSupport::isSystemProcess("dev.korvid.Korvid.helper"));
}

// A stored level gives the sound server the volume it always gave it; the
// row shows that volume's percentage, as the server and the desktop's sound
// settings do (a level of 0.48 reads 61, not 48).
TEST(MixerSupport, LevelNumberIsTheServersPercentOfTheStoredLevel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double level;
        uint32_t server;
        int64_t number;
    } cases[] = {{0.125, 16384, 25}, {0.47, 39617, 60}, {0.48, 40177, 61}, {0.5, 41285, 63}, {0.9, 61091, 93},
                 {1.0, 65536, 100},  {1.4, 65536, 100}, {-0.2, 0, 0},      {nan, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(MixerSetting(c.level, false).serverVolume(), c.server) << c.level;
        EXPECT_EQ(MixerSupport::levelNumber(c.level, false), c.number) << c.level;
    }
    EXPECT_EQ(MixerSupport::levelNumber(0.42, true), 0);
}

// Every slider step, set as a share of the normal volume, gives the server
// exactly that share, reads back as the same position, and its number is the
// server's percentage (pactl's whole-number rounding of the volume word).
TEST(MixerSetting, EverySliderStepIsTheServersShare) {
    for (int step = 0; step <= 1000; ++step) {
        const double volume = step / 1000.0;
        const MixerSetting setting = MixerSetting::forVolume(volume, false);
        const uint32_t server = ChannelVolumes::fromLevel(volume);
        ASSERT_EQ(setting.serverVolume(), server) << step;
        ASSERT_EQ(std::lround(setting.volume() * 1000), step);
        ASSERT_EQ(MixerSupport::levelNumber(setting.level, false), (int64_t(server) * 100 + 32768) / 65536) << step;
    }
    EXPECT_EQ(MixerSetting::forVolume(1.5, true), MixerSetting(1.0, true));
    EXPECT_EQ(MixerSetting::forVolume(std::numeric_limits<double>::quiet_NaN(), false), MixerSetting(0.0, false));
}

// --- render ---

std::vector<float> ramp(int64_t frames, int64_t channels, float scale = 1.0f) {
    std::vector<float> v(frames * channels);
    for (size_t i = 0; i < v.size(); ++i) v[i] = scale * float((i % 7) + 1) / 8.0f;
    return v;
}

TEST(MixerSupportRender, NoInputWritesSilence) {
    std::vector<float> out(2 * 64, 9.0f);
    const Buffer outputs[] = {Buffer(out.data(), 2, 64)};
    EXPECT_EQ(MixerSupport::render(nullptr, 0, outputs, 1, 1.0f, 1.0f), 0.0f);
    for (float s : out) EXPECT_EQ(s, 0.0f);
}

TEST(MixerSupportRender, MonoFeedsBothSidesWithTheRamp) {
    std::vector<float> in = ramp(512, 1);
    std::vector<float> out(2 * 512, 9.0f);
    const Buffer inputs[] = {Buffer(in.data(), 1, 512)};
    const Buffer outputs[] = {Buffer(out.data(), 2, 512)};
    const float peak = MixerSupport::render(inputs, 1, outputs, 1, 1.0f, 0.25f);
    EXPECT_FLOAT_EQ(peak, 7.0f / 8.0f);
    EXPECT_FLOAT_EQ(out[0], in[0] * 1.0f);
    EXPECT_FLOAT_EQ(out[1], in[0] * 1.0f);
    EXPECT_FLOAT_EQ(out[2 * 511], in[511] * 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 511 + 1], in[511] * 0.25f);
    const float mid = 1.0f + (0.25f - 1.0f) * (255.0f / 511.0f);
    EXPECT_FLOAT_EQ(out[2 * 255], in[255] * mid);
}

TEST(MixerSupportRender, ShortInputPadsWithZerosAndEndsTheRampOnItsLastFrame) {
    std::vector<float> in = ramp(256, 2);
    std::vector<float> out(2 * 512, 9.0f);
    const Buffer inputs[] = {Buffer(in.data(), 2, 256)};
    const Buffer outputs[] = {Buffer(out.data(), 2, 512)};
    MixerSupport::render(inputs, 1, outputs, 1, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 255], in[2 * 255] * 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 255 + 1], in[2 * 255 + 1] * 0.5f);
    for (int k = 256; k < 512; ++k) {
        EXPECT_EQ(out[2 * k], 0.0f);
        EXPECT_EQ(out[2 * k + 1], 0.0f);
    }
}

TEST(MixerSupportRender, OnlyChannelsThatReachAnOutputAreCopiedAndMeasured) {
    // Input channel 1 is loud but the output has one channel: it is neither copied nor measured.
    std::vector<float> in{0.1f, 0.9f, -0.2f, -0.8f};
    std::vector<float> out(2, 9.0f);
    const Buffer inputs[] = {Buffer(in.data(), 2, 2)};
    const Buffer outputs[] = {Buffer(out.data(), 1, 2)};
    EXPECT_FLOAT_EQ(MixerSupport::render(inputs, 1, outputs, 1, 0.0f, 0.0f), 0.2f);  // true peak at gain 0
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], -0.0f);
}

TEST(MixerSupportRender, ChannelsAreNumberedAcrossBuffers) {
    // Two mono input buffers feed one stereo output; a single-frame buffer takes the end gain.
    std::vector<float> left{0.5f}, right{-0.25f};
    std::vector<float> out(2, 9.0f);
    const Buffer inputs[] = {Buffer(left.data(), 1, 1), Buffer(right.data(), 1, 1)};
    const Buffer outputs[] = {Buffer(out.data(), 2, 1)};
    EXPECT_FLOAT_EQ(MixerSupport::render(inputs, 2, outputs, 1, 1.0f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], -0.125f);
}

TEST(MixerSupportRender, AllocatesNothing) {
    std::vector<float> in = ramp(512, 2), out(4 * 512);
    const Buffer inputs[] = {Buffer(in.data(), 2, 512)};
    const Buffer outputs[] = {Buffer(out.data(), 2, 512), Buffer(out.data() + 1024, 2, 512)};
    float peak = 0;
    int allocations = -1;
    {
        AllocationCounter counter;
        peak = MixerSupport::render(inputs, 1, outputs, 2, 0.3f, 0.9f);
        allocations = counter.count();
    }
    EXPECT_GT(peak, 0.0f);
    EXPECT_EQ(allocations, 0);
}

}  // namespace
