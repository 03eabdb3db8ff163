#include "IslandCore/API/APIRateLimiter.h"
#include "IslandCore/API/AuthThrottle.h"

#include <gtest/gtest.h>

namespace {

TEST(APIRateLimiter, BurstThenRate) {
    APIRateLimiter limiter(20, 40);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(limiter.allow("a", 100.0)) << i;
    EXPECT_FALSE(limiter.allow("a", 100.0));
    EXPECT_TRUE(limiter.allow("b", 100.0));  // buckets are per key
    EXPECT_TRUE(limiter.allow("a", 100.05));
    EXPECT_FALSE(limiter.allow("a", 100.05));

    // Two seconds of silence fill the bucket again, never beyond the burst.
    int allowed = 0;
    while (limiter.allow("a", 110.0)) ++allowed;
    EXPECT_EQ(allowed, 40);
}

TEST(APIRateLimiter, RefusalsKeepTheFractionEarned) {
    APIRateLimiter limiter(20, 1);
    EXPECT_TRUE(limiter.allow("a", 0));
    EXPECT_FALSE(limiter.allow("a", 0.03));  // 0.6 of a token
    EXPECT_TRUE(limiter.allow("a", 0.05));  // +0.4
}

TEST(AuthThrottle, FivePerSlidingMinute) {
    AuthThrottle throttle(5, 60);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(throttle.allow(10.0 + i));
    EXPECT_FALSE(throttle.allow(30));
    EXPECT_FALSE(throttle.allow(69.9));
    EXPECT_TRUE(throttle.allow(70));  // the first is 60 s old
    EXPECT_FALSE(throttle.allow(70.5));
}

}  // namespace
