#include "IslandCore/Foundation/BloomSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

TEST(BloomSupportTest, SeedIsFnv1aOverTheUtf8Bytes) {
    EXPECT_EQ(BloomSupport::seed(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(BloomSupport::seed("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(BloomSupport::seed("foobar"), 0x85944171f73967e8ULL);
    // Bytes above 0x7f are taken unsigned ("é" in UTF-8).
    EXPECT_EQ(BloomSupport::seed("\xc3\xa9"), 0x0ac21707b7181e01ULL);
}

TEST(BloomSupportTest, CountFollowsTheWidth) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double width;
        int count;
    } cases[] = {
        {0, 3},   {50, 3},  {87.9, 3}, {88, 4},   {220, 10},
        {-40, 3}, {NAN, 3}, {inf, 3},  {-inf, 3}, {1e300, BloomSupport::maximumBlossoms},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BloomSupport::blossomCount(c.width), c.count) << c.width;
        EXPECT_EQ(BloomSupport::blossoms(c.width, 1, 0).size(), size_t(c.count)) << c.width;
    }
}

TEST(BloomSupportTest, ArrangementIsReproducibleAndDependsOnTheSeed) {
    const auto a = BloomSupport::blossoms(300, BloomSupport::seed("track-1"), 14);
    EXPECT_EQ(a, BloomSupport::blossoms(300, BloomSupport::seed("track-1"), 14));
    EXPECT_NE(a, BloomSupport::blossoms(300, BloomSupport::seed("track-2"), 14));
}

// Thousands of seeds reach the extremes of every draw, the jitter of the
// first and last blossom included.
TEST(BloomSupportTest, EveryFieldStaysInItsRangeAndTheListStaysOrdered) {
    for (const double width : {0.0, 87.9, 220.0, 1000.0}) {
        for (uint64_t seed = 0; seed < 3000; ++seed) {
            const auto list = BloomSupport::blossoms(width, seed * 0x9e3779b97f4a7c15ULL, 0);
            double previous = 0;
            for (const Blossom& b : list) {
                ASSERT_GE(b.position, 0.03);
                ASSERT_LE(b.position, 0.98);
                ASSERT_GT(b.position, previous);
                previous = b.position;
                ASSERT_GE(b.scale, 0.7);
                ASSERT_LT(b.scale, 1.3);
                ASSERT_TRUE(b.petals == 5 || b.petals == 6);
                ASSERT_GE(b.hueShift, -0.08);
                ASSERT_LT(b.hueShift, 0.08);
                ASSERT_GE(b.phase, 0);
                ASSERT_LT(b.phase, 2 * std::numbers::pi);
            }
        }
    }
}

TEST(BloomSupportTest, KindsAreMixedInRoughlyTheirShares) {
    int counts[3] = {};
    for (uint64_t seed = 0; seed < 200; ++seed)
        for (const Blossom& b : BloomSupport::blossoms(440, seed, 0)) ++counts[int(b.kind)];
    const double total = counts[0] + counts[1] + counts[2];
    EXPECT_NEAR(counts[0] / total, 0.55, 0.03);  // flowers
    EXPECT_NEAR(counts[1] / total, 0.30, 0.03);  // leaves
    EXPECT_NEAR(counts[2] / total, 0.15, 0.03);  // buds
}

TEST(BloomSupportTest, SidesAlternateAwayFromTheEnds) {
    const double width = 220;
    const auto alternating = BloomSupport::blossoms(width, 42, 0);
    for (size_t i = 0; i < alternating.size(); ++i) EXPECT_EQ(alternating[i].side, i % 2 == 0 ? 1 : -1) << i;

    for (const Blossom& b : BloomSupport::blossoms(width, 42, width + 1)) EXPECT_EQ(b.side, 1);

    // Exactly upAtEnds points from the left end still alternates; a hair
    // more and the blossom grows upward.
    const double distance = width * alternating[1].position;
    EXPECT_EQ(BloomSupport::blossoms(width, 42, distance)[1].side, -1);
    EXPECT_EQ(BloomSupport::blossoms(width, 42, std::nextafter(distance, 1e9))[1].side, 1);
    // The same at the right end.
    const size_t last = alternating.size() - 1;  // odd: 10 blossoms
    ASSERT_EQ(alternating[last].side, -1);
    const double fromRight = width * (1 - alternating[last].position);
    EXPECT_EQ(BloomSupport::blossoms(width, 42, std::nextafter(fromRight, 1e9))[last].side, 1);
}

TEST(BloomSupportTest, OpeningCurveEasesOutOverTheSpan) {
    Blossom b;
    b.position = 0.4;
    const double span = BloomSupport::openingSpan;
    EXPECT_EQ(BloomSupport::bloom(b, 0.3), 0);
    EXPECT_EQ(BloomSupport::bloom(b, 0.4), 0);
    EXPECT_DOUBLE_EQ(BloomSupport::bloom(b, 0.4 + span / 2), 0.875);
    EXPECT_EQ(BloomSupport::bloom(b, 0.4 + span), 1.0);
    EXPECT_EQ(BloomSupport::bloom(b, 7.0), 1.0);
    // A fraction of 1 leaves a blossom at 0.98 partly open.
    b.position = 0.98;
    EXPECT_NEAR(BloomSupport::bloom(b, 1.0), 0.921, 0.001);
    EXPECT_EQ(BloomSupport::bloom(b, 1.015), 1.0);
    // A progress that is not a number opens nothing.
    EXPECT_EQ(BloomSupport::bloom(b, NAN), 0);
    EXPECT_EQ(BloomSupport::bloom(b, std::numeric_limits<double>::infinity()), 0);
}

TEST(BloomSupportTest, VineWindsAroundTheTrack) {
    const auto start = BloomSupport::vine(0, 4, 26, 0);
    EXPECT_EQ(start.offset, 0);
    EXPECT_TRUE(start.inFront);
    EXPECT_FALSE(BloomSupport::vine(13, 4, 26, 0).inFront);
    EXPECT_DOUBLE_EQ(BloomSupport::vine(6.5, 4, 26, 0).offset, 4);

    // Over one wavelength: front at both ends, back in the middle.
    const auto front = BloomSupport::vineRuns(26, 22, true);
    const auto back = BloomSupport::vineRuns(26, 22, false);
    ASSERT_EQ(front.size(), 2u);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(front[0].front().x, 0);
    EXPECT_EQ(front[0].front().y, 22);
    EXPECT_LE(front[0].back().x, 6.5);
    EXPECT_GT(back[0].front().x, 6.5);
    EXPECT_LE(back[0].back().x, 19.5);  // cos(1.5π) rounds to just below 0
    for (const auto& run : front)
        for (size_t i = 1; i < run.size(); ++i) EXPECT_DOUBLE_EQ(run[i].x - run[i - 1].x, 1.5);

    EXPECT_TRUE(BloomSupport::vineRuns(-1, 22, true).empty());
    EXPECT_TRUE(BloomSupport::vineRuns(NAN, 22, true).empty());
    ASSERT_EQ(BloomSupport::vineRuns(0, 22, true).size(), 1u);  // one sample at x = 0
}

TEST(BloomSupportTest, GreyTintsGivePinkBlossomsAndColoursKeepTheirHue) {
    for (const HSB grey : {HSB(0, 0, 1, 1), HSB(0, 0, 0.5, 1), HSB(0, 0, 0, 1), HSB(0.6, 0.14, 0.9, 1)}) {
        const auto palette = BloomSupport::palette(grey);
        EXPECT_DOUBLE_EQ(palette.base.h(), 0.93);
        EXPECT_DOUBLE_EQ(palette.base.s(), 0.45);
        EXPECT_DOUBLE_EQ(palette.base.b(), 1.0);
    }
    const auto blue = BloomSupport::palette(HSB(0.62, 0.9, 0.5, 1));
    EXPECT_DOUBLE_EQ(blue.base.h(), 0.62);
    EXPECT_DOUBLE_EQ(blue.base.s(), 0.9);
    EXPECT_DOUBLE_EQ(blue.base.b(), 0.85);
    const auto pale = BloomSupport::palette(HSB(0.3, 0.2, 1, 1));
    EXPECT_DOUBLE_EQ(pale.base.s(), 0.4);

    // The blossom's hue shift wraps around red.
    Blossom b;
    b.hueShift = 0.075;
    const HSB colour = BloomSupport::blossomColor(BloomSupport::palette(HSB(0.95, 1, 1, 1)), b);
    EXPECT_NEAR(colour.h(), 0.025, 1e-12);
    EXPECT_DOUBLE_EQ(colour.s(), 0.8);
    EXPECT_EQ(colour.a(), 1);
}

TEST(BloomSupportTest, StemsGrowAwayFromTheVineAsTheyOpen) {
    Blossom up;
    up.position = 0.5;
    up.phase = 0;  // no sway
    up.scale = 1;
    Blossom down = up;
    down.side = -1;

    const auto closed = BloomSupport::stem(up, 200, 22, 0, 1);
    EXPECT_EQ(closed.tip, closed.base);
    const auto open = BloomSupport::stem(up, 200, 22, 1, 1);
    EXPECT_DOUBLE_EQ(open.base.x, 100);
    EXPECT_DOUBLE_EQ(open.tip.x, 100);
    EXPECT_DOUBLE_EQ(open.base.y - open.tip.y, 10);  // above: y grows downward
    EXPECT_DOUBLE_EQ(BloomSupport::stem(down, 200, 22, 1, 1).tip.y - open.base.y, 10);
    EXPECT_DOUBLE_EQ(BloomSupport::stem(up, 200, 22, 1, 2).base.y - BloomSupport::stem(up, 200, 22, 1, 2).tip.y, 20);
}

}  // namespace
