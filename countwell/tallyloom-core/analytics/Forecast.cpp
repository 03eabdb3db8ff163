#include "countwell/tallyloom-core/analytics/Forecast.h"

#include <algorithm>
#include <cmath>

#include "countwell/tallyloom-core/core/Saturating.h"

namespace tallyloom::ForecastSupport {

namespace {

constexpr double kMaxPct = 100.0;
constexpr double kMsPerHour = 3600000.0;

}  // namespace

std::optional<int64_t> find_usage_reset(const std::vector<Sample>& samples) {
    if (samples.size() < 2) return std::nullopt;
    const int64_t last = samples.back().ts_ms;
    std::optional<double> maxAfter;  // largest percentage from sample i on
    for (size_t i = samples.size() - 1; i >= 1; --i) {
        double used = samples[i].used_pct;
        if (!std::isnan(used)) maxAfter = maxAfter ? std::max(*maxAfter, used) : used;
        if (maxAfter && samples[i - 1].used_pct - *maxAfter > kResetDropPct &&
            Saturating::sub(last, samples[i].ts_ms) >= kResetSettleMs)
            return samples[i - 1].ts_ms;
    }
    return std::nullopt;
}

Forecast forecast(double usedPct, int64_t resetMs, int64_t windowMs, int64_t nowMs,
                  const std::vector<Sample>& history) {
    Forecast result;
    if (!std::isfinite(usedPct)) return result;

    const int64_t windowStart = Saturating::sub(resetMs, windowMs);
    int64_t start = windowStart;
    if (auto reset = find_usage_reset(history)) start = std::max(*reset, windowStart);

    int64_t elapsed = nowMs < start ? 0 : std::min(Saturating::sub(nowMs, start), windowMs);
    int64_t remaining = std::max<int64_t>(Saturating::sub(resetMs, nowMs), 0);
    double used = std::min(usedPct, kMaxPct);
    if (elapsed < windowMs / 10 || elapsed <= 0) return result;

    double rate = used / double(elapsed);  // points per millisecond
    result.rate_per_hour = rate * kMsPerHour;
    if (used < kIdlePct) {
        result.kind = Forecast::Kind::idle;
        result.at_reset_pct = used;
        return result;
    }
    int64_t untilFull = Saturating::toI64((kMaxPct - used) / rate);
    if (untilFull < remaining) {
        result.kind = Forecast::Kind::fills;
        result.fills_at_ms = Saturating::add(nowMs, untilFull);
    } else {
        result.kind = Forecast::Kind::safe;
        result.at_reset_pct = std::min(used + rate * double(remaining), kMaxPct);
    }
    return result;
}

}  // namespace tallyloom::ForecastSupport
