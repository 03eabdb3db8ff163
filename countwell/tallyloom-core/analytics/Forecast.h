#pragma once

// Whether a plan limit fills before its window resets, from its latest
// percentage and the time the window has been running.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tallyloom {

struct Forecast {
    enum class Kind : uint8_t { fills, safe, idle, insufficient };

    Kind kind = Kind::insufficient;
    std::optional<double> rate_per_hour;  // percentage points per hour
    std::optional<int64_t> fills_at_ms;
    std::optional<double> at_reset_pct;

    bool operator==(const Forecast&) const = default;
};

constexpr std::string_view toString(Forecast::Kind kind) {
    switch (kind) {
    case Forecast::Kind::fills: return "fills";
    case Forecast::Kind::safe: return "safe";
    case Forecast::Kind::idle: return "idle";
    case Forecast::Kind::insufficient: return "insufficient";
    }
    return "insufficient";
}

// One point of a limit's history.
struct Sample {
    int64_t ts_ms = 0;
    double used_pct = 0;
};

namespace ForecastSupport {

// A fall of more than this many points counts as a reset of the window.
inline constexpr double kResetDropPct = 10.0;
// ... when the history goes on at least this long after the fall.
inline constexpr int64_t kResetSettleMs = 600000;
// Below this percentage a limit is idle.
inline constexpr double kIdlePct = 0.5;

// The time of the last sample before the most recent fall of more than 10
// points below everything after it, when the history went on for at least
// 10 minutes after the fall; none otherwise. Samples in ascending time.
std::optional<int64_t> find_usage_reset(const std::vector<Sample>& samples);

// The forecast of a reading with `usedPct` at `nowMs` for a window of
// `windowMs` that resets at `resetMs`, given the window's history.
Forecast forecast(double usedPct, int64_t resetMs, int64_t windowMs, int64_t nowMs, const std::vector<Sample>& history);

}  // namespace ForecastSupport

}  // namespace tallyloom
