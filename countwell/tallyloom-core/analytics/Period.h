#pragma once

#include "countwell/tallyloom-core/analytics/LocalCalendar.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallyloom {

// The span the user picks with --period: a number of whole local days ending
// with today.
enum class Period { today, sevenDays, thirtyDays };

// "today", "7d", "30d"; exact, case-sensitive.
std::optional<Period> period_from_string(std::string_view text);
std::string_view toString(Period period);
int64_t period_days(Period period);

// Half-open [from_ms, to_ms) of Unix epoch milliseconds; both ends are starts of
// local days.
struct PeriodWindow {
    int64_t from_ms = 0;
    int64_t to_ms = 0;
    bool operator==(const PeriodWindow&) const = default;
};

// The period's days up to and including today (the rest of today included).
PeriodWindow period_window(Period period, int64_t nowMs, const date::time_zone* zone);
PeriodWindow period_window(Period period, int64_t nowMs);

// The same number of whole local days directly before the window.
PeriodWindow previous_window(int64_t from_ms, int64_t to_ms, const date::time_zone* zone);
PeriodWindow previous_window(int64_t from_ms, int64_t to_ms);

}  // namespace tallyloom
