#include "IslandCore/Foundation/MarqueeSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using MarqueeSupport::loopFor;
using MarqueeSupport::offsetAt;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(MarqueeSupportTest, WhenTheLineScrolls) {
    struct Case {
        const char* name;
        double textWidth, slotWidth, gap, speed;
        bool reduceMotion;
        bool scrolls;
    };
    const Case cases[] = {
        {"fits", 80, 100, 24, 24, false, false},
        {"as wide as the slot", 100, 100, 24, 24, false, false},
        {"exactly one point wider", 101, 100, 24, 24, false, false},
        {"one and a half points wider", 101.5, 100, 24, 24, false, true},
        {"much wider", 300, 100, 24, 24, false, true},
        {"much wider, motion reduced", 300, 100, 24, 24, true, false},
        {"empty text", 0, 0, 24, 24, false, false},
        {"zero-width slot", 10, 0, 24, 24, false, true},
        {"zero speed", 300, 100, 24, 0, false, false},
        {"negative speed", 300, 100, 24, -5, false, false},
        {"NaN speed", 300, 100, 24, kNaN, false, false},
        {"infinite speed", 300, 100, 24, kInf, false, false},
        {"NaN text width", kNaN, 100, 24, 24, false, false},
        {"negative gap that cancels the width", 300, 100, -300, 24, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loopFor(c.textWidth, c.slotWidth, c.gap, c.speed, c.reduceMotion).has_value(), c.scrolls);
    }
}

TEST(MarqueeSupportTest, PassOfTwoHundredPointsAtTwentyFourPerSecond) {
    const auto loop = loopFor(200, 120, 24, 24, false);
    ASSERT_TRUE(loop);
    EXPECT_DOUBLE_EQ(loop->distance, 224);
    EXPECT_NEAR(loop->travelSeconds, 224.0 / 24.0, 1e-12);  // about 9.33 s
    EXPECT_NEAR(loop->cycleSeconds(), 1.5 + 224.0 / 24.0, 1e-12);
}

TEST(MarqueeSupportTest, OffsetPausesThenMovesLinearlyAndRepeats) {
    // 100 points of text plus 20 of gap at 60 points per second: a 2 s move after the 1.5 s pause.
    const auto loop = loopFor(100, 50, 20, 60, false);
    ASSERT_TRUE(loop);
    ASSERT_DOUBLE_EQ(loop->cycleSeconds(), 3.5);

    struct Case {
        double elapsed;
        double offset;
    };
    const Case cases[] = {
        {-1.0, 0},  // before the start
        {0.0, 0},  // start of the pause
        {1.5, 0},  // end of the pause
        {2.0, -30},  // a quarter of the move
        {2.5, -60},  // half way
        {3.49, -119.4},  // nearly where the second copy takes the first one's place
        {3.5, 0},  // the next cycle starts from the left again
        {4.0, 0},  // in its pause
        {6.0, -60},  // half way through the second pass
        {3.5 * 1000 + 2.5, -60},  // many cycles later, still in step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_NEAR(offsetAt(*loop, c.elapsed), c.offset, 1e-9);
    }
    EXPECT_EQ(offsetAt(*loop, kNaN), 0);
    EXPECT_EQ(offsetAt(*loop, kInf), 0);
}

}  // namespace
