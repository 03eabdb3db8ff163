#include <gtest/gtest.h>

#include <cmath>

#include "countwell/tallyloom-core/analytics/Forecast.h"

namespace tallyloom::ForecastSupport {
namespace {

constexpr int64_t kNow = 1750000000000;
constexpr int64_t kMinute = 60000;
constexpr int64_t kHour = 3600000;
constexpr int64_t kFiveHours = 5 * kHour;
constexpr int64_t kWeek = 7 * 24 * kHour;

TEST(ForecastTests, KindsFromUsageAndElapsedWindow) {
    struct Case {
        const char* name;
        double used;
        int64_t resetMs;
        int64_t windowMs;
        Forecast expected;
    };
    const double nan = std::nan("");
    const std::vector<Case> cases = {
        // Three hours into a five-hour window, two hours left.
        {"safe", 40, kNow + 2 * kHour, kFiveHours, {Forecast::Kind::safe, 40.0 / 3, std::nullopt, 40 + 2 * 40.0 / 3}},
        {"fills", 80, kNow + 2 * kHour, kFiveHours, {Forecast::Kind::fills, 80.0 / 3, kNow + 2700000, std::nullopt}},
        {"idle", 0.3, kNow + 2 * kHour, kFiveHours, {Forecast::Kind::idle, 0.1, std::nullopt, 0.3}},
        // Used above 100 counts as 100: full now, so it fills at once.
        {"over full", 120, kNow + 2 * kHour, kFiveHours, {Forecast::Kind::fills, 100.0 / 3, kNow, std::nullopt}},
        // Twelve hours into a week: less than a tenth of it.
        {"insufficient", 50, kNow + kWeek - 12 * kHour, kWeek, {}},
        {"not a number", nan, kNow + 2 * kHour, kFiveHours, {}},
    };
    for (const Case& c : cases) {
        Forecast f = forecast(c.used, c.resetMs, c.windowMs, kNow, {});
        EXPECT_EQ(f.kind, c.expected.kind) << c.name;
        EXPECT_EQ(f.fills_at_ms, c.expected.fills_at_ms) << c.name;
        ASSERT_EQ(f.rate_per_hour.has_value(), c.expected.rate_per_hour.has_value()) << c.name;
        if (f.rate_per_hour) {
            EXPECT_NEAR(*f.rate_per_hour, *c.expected.rate_per_hour, 1e-9) << c.name;
        }
        ASSERT_EQ(f.at_reset_pct.has_value(), c.expected.at_reset_pct.has_value()) << c.name;
        if (f.at_reset_pct) {
            EXPECT_NEAR(*f.at_reset_pct, *c.expected.at_reset_pct, 1e-9) << c.name;
        }
    }
}

TEST(ForecastTests, AResetInTheHistoryStartsTheRateAfterIt) {
    // Window started 3 hours ago; usage fell from 60 to 5 an hour ago, 15 minutes of history since.
    const int64_t fall = kNow - kHour;
    const std::vector<Sample> history = {
        {kNow - 3 * kHour, 20}, {kNow - 2 * kHour, 40}, {fall, 60}, {fall + 30 * kMinute, 5}, {kNow, 15}};
    ASSERT_EQ(find_usage_reset(history), fall);
    Forecast f = forecast(15, kNow + 2 * kHour, kFiveHours, kNow, history);
    ASSERT_TRUE(f.rate_per_hour);
    EXPECT_NEAR(*f.rate_per_hour, 15.0, 1e-9);  // 15 points in the hour since the reset
}

TEST(ForecastTests, UsageResetNeedsABigFallAndTenMinutesAfterIt) {
    auto samples = [](std::vector<double> used, int64_t lastGap) {
        std::vector<Sample> out;
        for (size_t i = 0; i < used.size(); ++i) out.push_back({int64_t(i) * kHour, used[i]});
        out.back().ts_ms = out[out.size() - 2].ts_ms + lastGap;
        return out;
    };
    EXPECT_EQ(find_usage_reset(samples({20, 40, 60, 5, 15}, 15 * kMinute)), 2 * kHour);
    EXPECT_EQ(find_usage_reset(samples({20, 40, 60, 5, 15}, 5 * kMinute)), std::nullopt);
    EXPECT_EQ(find_usage_reset(samples({60, 50, 55}, kHour)), std::nullopt);  // a fall of exactly 10 is none
    // A fall below what followed only counts against the largest later value.
    EXPECT_EQ(find_usage_reset(samples({60, 5, 55}, kHour)), std::nullopt);
    EXPECT_EQ(find_usage_reset({{0, 50}}), std::nullopt);
}

}  // namespace
}  // namespace tallyloom::ForecastSupport
