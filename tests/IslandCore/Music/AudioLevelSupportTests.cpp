#include "IslandCore/Music/AudioLevelSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

using namespace AudioLevelSupport;

TEST(AudioLevelSupportTest, BandsAverageTheirBins) {
    // Each bin holds its own index, so a band's mean tells which bins it used.
    std::vector<float> power(512);
    std::iota(power.begin(), power.end(), 0.0f);
    const auto result = bands(power, 48000, 1024, bandEdges);
    // Bins 1-4, 4-17, 17-63 and 64-255.
    const std::vector<float> expected{(1 + 4) / 2.0f, (4 + 17) / 2.0f, (17 + 63) / 2.0f, (64 + 255) / 2.0f};
    EXPECT_EQ(result, expected);
}

TEST(AudioLevelSupportTest, BandsAtTheEdges) {
    const std::vector<float> power(512, 1.0f);
    EXPECT_TRUE(bands(power, 48000, 1024, std::vector<double>{100}).empty());
    EXPECT_TRUE(bands(power, 48000, 1024, std::vector<double>{}).empty());
    EXPECT_EQ(bands(std::vector<float>{}, 48000, 1024, bandEdges), std::vector<float>(4, 0.0f));
    // A buffer shorter than the upper bands' start: those bands are 0.
    EXPECT_EQ(bands(std::vector<float>(10, 2.0f), 48000, 1024, bandEdges), (std::vector<float>{2, 2, 0, 0}));
    // Bin 0 is never used, even for a band starting at 0 Hz.
    std::vector<float> dc(8, 0.0f);
    dc[0] = 100;
    EXPECT_EQ(bands(dc, 8, 8, std::vector<double>{0, 4}), std::vector<float>{0});
    EXPECT_EQ(bands(power, 48000, 0, bandEdges).size(), 4u) << "a zero FFT size must not break the arithmetic";
}

TEST(AudioLevelSupportTest, LevelsAndSmoothing) {
    EXPECT_FLOAT_EQ(level(1e-7f, -70, -20), 0);
    EXPECT_FLOAT_EQ(level(1e-2f, -70, -20), 1);
    EXPECT_NEAR(level(std::pow(10.0f, -4.5f), -70, -20), 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(level(0, -70, -20), 0);
    EXPECT_FLOAT_EQ(level(NAN, -70, -20), 0);
    EXPECT_FLOAT_EQ(level(10, -70, -20), 1);
    EXPECT_FLOAT_EQ(smooth(0, 1, 0.6f, 0.18f), 0.6f);
    EXPECT_FLOAT_EQ(smooth(1, 0, 0.6f, 0.18f), 0.82f);
    EXPECT_FLOAT_EQ(smooth(0.5f, 0.5f, 0.6f, 0.18f), 0.5f);
}

TEST(AudioLevelSupportTest, GateOpensAtOnceAndClosesAfterQuietTicks) {
    LiveLevelGate gate(3);
    EXPECT_FALSE(gate.live());
    std::vector<bool> seen;
    for (float peak : {0.5f, 0.0f, 0.0f, 0.0f, 0.001f, 0.002f, 0.0f}) seen.push_back(gate.update(peak));
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false, false, true, true}));
    EXPECT_TRUE(gate.live());
}

}  // namespace
