#include "IslandCore/Foundation/EqualizerSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(EqualizerSupportTest, GapAndBarWidthFollowTheViewWidth) {
    const auto wide = EqualizerSupport::geometry(16, 4);
    EXPECT_DOUBLE_EQ(wide.gap, 1.92);
    EXPECT_DOUBLE_EQ(wide.barWidth, 2.56);
    EXPECT_DOUBLE_EQ(wide.x(3) + wide.barWidth, 16);  // the last bar ends on the right edge

    const auto narrow = EqualizerSupport::geometry(8, 4);
    EXPECT_DOUBLE_EQ(narrow.gap, 1.5);
    EXPECT_DOUBLE_EQ(narrow.barWidth, 1);  // the minimum
    EXPECT_GT(narrow.x(3) + narrow.barWidth, 8.0 - 1.5);
}

TEST(EqualizerSupportTest, LevelsSetHeightsAndMissingLevelsRest) {
    EXPECT_DOUBLE_EQ(EqualizerSupport::levelScale(0), 0.22);
    EXPECT_DOUBLE_EQ(EqualizerSupport::levelScale(1), 1);
    EXPECT_DOUBLE_EQ(EqualizerSupport::levelScale(1.5), 1.39);  // not clamped
    EXPECT_EQ(EqualizerSupport::levelScales({0.5f, 1.0f}, 4), (std::vector<double>{0.61, 1.0, 0.22, 0.22}));
}

TEST(EqualizerSupportTest, HeightsWithinThePaintersGridDrawTheSameBars) {
    using Scales = std::vector<double>;
    struct Case {
        const char* name;
        Scales a, b;
        double pixels;
        bool same;
    };
    // 28 device pixels (14 points at twice the density): one grid step is a scale of 1/1792.
    const Case cases[] = {
        {"equal", {0.5, 0.22}, {0.5, 0.22}, 28, true},
        {"under a step", {0.5, 0.22}, {0.5 + 0.9 / 1792, 0.22}, 28, true},
        {"a step", {0.5, 0.22}, {0.5, 0.22 + 1.0 / 1792}, 28, false},
        {"a step lower", {0.5, 0.22}, {0.5 - 1.1 / 1792, 0.22}, 28, false},
        {"the step at half the density", {0.5, 0.22}, {0.5 + 0.9 / 896, 0.22}, 14, true},
        {"the same change at twice the density", {0.5, 0.22}, {0.5 + 0.9 / 896, 0.22}, 28, false},
        {"another bar count", {0.5, 0.22}, {0.5, 0.22, 0.22}, 28, false},
        {"no bars", {}, {}, 28, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EqualizerSupport::sameDrawing(c.a, c.b, c.pixels), c.same);
        EXPECT_EQ(EqualizerSupport::sameDrawing(c.b, c.a, c.pixels), c.same);
    }
}

TEST(EqualizerSupportTest, IdlePulseRunsBetweenRestAndFullOutOfStep) {
    // Bar 0: up over 0.42 s, down over the next 0.42 s.
    EXPECT_DOUBLE_EQ(EqualizerSupport::pulseScale(0, 0), 0.22);
    EXPECT_DOUBLE_EQ(EqualizerSupport::pulseScale(0, 0.42), 1);
    EXPECT_NEAR(EqualizerSupport::pulseScale(0, 0.21), 0.61, 1e-12);
    EXPECT_NEAR(EqualizerSupport::pulseScale(0, 0.84), 0.22, 1e-12);
    // Bar 1 runs 0.17 s ahead with its own duration; bar 6 has bar 0's duration.
    EXPECT_NEAR(EqualizerSupport::pulseScale(1, 0), EqualizerSupport::pulseScale(1, 0.62 + 0), 1e-12);
    EXPECT_NE(EqualizerSupport::pulseScale(1, 0), EqualizerSupport::pulseScale(0, 0));
    for (int i = 0; i < 8; ++i)
        for (double t = 0; t < 3; t += 0.013) {
            const double s = EqualizerSupport::pulseScale(i, t);
            ASSERT_GE(s, 0.22 - 1e-12);
            ASSERT_LE(s, 1 + 1e-12);
        }
}

}  // namespace
