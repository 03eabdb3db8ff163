#include "countwell/tallyloom-core/analytics/Period.h"

#include <algorithm>

namespace tallyloom {

std::optional<Period> period_from_string(std::string_view text) {
    if (text == "today") return Period::today;
    if (text == "7d") return Period::sevenDays;
    if (text == "30d") return Period::thirtyDays;
    return std::nullopt;
}

std::string_view toString(Period period) {
    switch (period) {
    case Period::today: return "today";
    case Period::sevenDays: return "7d";
    case Period::thirtyDays: return "30d";
    }
    return {};
}

int64_t period_days(Period period) {
    switch (period) {
    case Period::today: return 1;
    case Period::sevenDays: return 7;
    case Period::thirtyDays: return 30;
    }
    return 1;
}

PeriodWindow period_window(Period period, int64_t nowMs, const date::time_zone* zone) {
    const LocalDate today = local_date(nowMs, zone);
    return {local_midnight_ms(today - (period_days(period) - 1), zone), local_midnight_ms(today + 1, zone)};
}

PeriodWindow period_window(Period period, int64_t nowMs) { return period_window(period, nowMs, process_time_zone()); }

PeriodWindow previous_window(int64_t from_ms, int64_t to_ms, const date::time_zone* zone) {
    const LocalDate d0 = local_date(from_ms, zone);
    // to_ms - 1 cannot overflow below: local_date clamps, and to_ms is a day start.
    const LocalDate d1 = local_date(to_ms == INT64_MIN ? to_ms : to_ms - 1, zone);
    const int64_t n = std::max<int64_t>(d1 - d0, 0);
    LocalDate start = d0 - (n + 1);
    if (start < first_local_date()) start = d0;  // not representable: an empty previous window
    return {local_midnight_ms(start, zone), from_ms};
}

PeriodWindow previous_window(int64_t from_ms, int64_t to_ms) {
    return previous_window(from_ms, to_ms, process_time_zone());
}

}  // namespace tallyloom
