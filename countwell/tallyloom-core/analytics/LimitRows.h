#pragma once

// The plan-limit rows of a snapshot: the newest reading of every limit,
// whether it can still be trusted, and a forecast of whether it fills
// before its reset. Recomputed from the store on every cycle.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "countwell/tallyloom-core/analytics/Forecast.h"
#include "countwell/tallyloom-core/core/Accuracy.h"
#include "countwell/tallyloom-core/core/Provider.h"
#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/store/StoreQueries.h"

namespace tallyloom {

class UsageStore;

struct LimitRow {
    enum class State : uint8_t { fresh, reset, stale, behind };

    Provider provider = Provider::anthropic;
    std::string limit_id;
    std::string window;
    std::optional<int64_t> window_minutes;
    std::optional<double> used_pct;
    std::optional<int64_t> resets_at;  // Unix seconds
    int64_t observed_ms = 0;
    State state = State::fresh;
    Accuracy accuracy = Accuracy::exact;
    std::optional<std::string> plan;
    std::string source;
    std::optional<Forecast> forecast;
    bool visible = true;
    std::optional<std::string> owner;  // orders the rows; never written
};

constexpr std::string_view toString(LimitRow::State state) {
    switch (state) {
    case LimitRow::State::fresh: return "fresh";
    case LimitRow::State::reset: return "reset";
    case LimitRow::State::stale: return "stale";
    case LimitRow::State::behind: return "behind";
    }
    return "fresh";
}

namespace LimitRows {

// Reset times from this second on (3000-01-01T00:00:01Z) are ignored.
inline constexpr int64_t kIgnoredResetSeconds = 32503680001LL;
// A reading this old (ms) is "behind" when covered usage followed it ...
inline constexpr int64_t kBehindAfterUsageMs = 600000;
// ... and always when older than this.
inline constexpr int64_t kBehindAlwaysMs = 86400000;

// Which usage rows an owner filter lets through: off, or on with an owner (possibly none).
struct OwnerFilter {
    bool on = false;
    std::optional<std::string> owner;
};

// Whether usage of `row` consumes the limit (provider, limit_id, window).
bool reading_covers_row(Provider provider, std::string_view limitId, std::string_view window, const UsageRow& row);

bool owner_matches(const UsageRow& row, const OwnerFilter& filter);

// Every limit row in output order (visible ones first within a provider);
// `nowMs` is the cycle's time. Any store error fails the whole list.
Result<std::vector<LimitRow>> query_analytics(UsageStore& store, int64_t nowMs);

// The "limits" list of a snapshot: the visible rows, in order.
nlohmann::ordered_json limit_rows_json(const std::vector<LimitRow>& rows);

}  // namespace LimitRows

}  // namespace tallyloom
