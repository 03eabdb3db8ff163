#pragma once

#include "countwell/tallyloom-core/analytics/LocalCalendar.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace analytics {

// The span the user picks with --period: a number of whole local days ending
// with today.
enum class Period { today, sevenDays, thirtyDays };

// "today", "7d", "30d"; exact, case-sensitive.
std::optional<Period> period_from_string(std::string_view text);
std::string_view toString(Period period);
int64_t period_days(Period period);

// Half-open [fromMs, toMs) of Unix epoch milliseconds; both ends are starts of
// local days.
struct Window {
    int64_t fromMs = 0;
    int64_t toMs = 0;
    bool operator==(const Window&) const = default;
};

// The period's days up to and including today (the rest of today included).
Window period_window(Period period, int64_t nowMs, const date::time_zone* zone);
Window period_window(Period period, int64_t nowMs);

// The same number of whole local days directly before the window.
Window previous_window(int64_t fromMs, int64_t toMs, const date::time_zone* zone);
Window previous_window(int64_t fromMs, int64_t toMs);

} // namespace analytics
