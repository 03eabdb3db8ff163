// The ruler's snapping and position mapping, and the timer clock text.

#include "IslandCore/Timers/RulerSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(RulerSupportTest, Snap) {
    const std::pair<double, double> cases[] = {{7.4, 0},     {7.5, 15},    {22.5, 30},   {112.5, 120},
                                               {119, 120},   {120, 120},   {150, 180},   {3570, 3600},
                                               {3599, 3600}, {3600, 3600}, {3750, 3900}, {-20, 0}};
    for (auto [in, out] : cases) EXPECT_EQ(RulerSupport::snap(in), out) << in;
}

TEST(RulerSupportTest, PositionsAndSeconds) {
    const std::pair<double, double> toSeconds[] = {{0, 0},       {0.05, 30},  {0.1, 105}, {0.25, 660},  {0.5, 2700},
                                                   {0.75, 6000}, {0.9, 8700}, {1, 10800}, {1.5, 10800}, {-0.2, 0}};
    for (auto [p, s] : toSeconds) EXPECT_EQ(RulerSupport::seconds(p), s) << p;
    const std::pair<double, double> toPosition[] = {{0, 0},     {300, 1.0 / 6}, {2700, 0.5},
                                                    {10800, 1}, {20000, 1},     {-5, 0}};
    for (auto [s, p] : toPosition) EXPECT_NEAR(RulerSupport::position(s), p, 1e-12) << s;
}

TEST(RulerSupportTest, Clock) {
    const std::pair<double, const char*> cases[] = {{0, "0:00"},
                                                    {0.2, "0:01"},
                                                    {59.2, "1:00"},
                                                    {61, "1:01"},
                                                    {3599.5, "1:00:00"},
                                                    {3600, "1:00:00"},
                                                    {3661, "1:01:01"},
                                                    {36000, "10:00:00"},
                                                    {25 * 3600 + 61, "25:01:01"},
                                                    {-3, "0:00"},
                                                    {std::numeric_limits<double>::quiet_NaN(), "--:--"},
                                                    {std::numeric_limits<double>::infinity(), "--:--"}};
    for (auto [in, out] : cases) EXPECT_EQ(RulerSupport::clock(in), out) << in;
}

}  // namespace
