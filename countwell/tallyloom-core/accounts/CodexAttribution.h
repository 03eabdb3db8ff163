#pragma once

// Assigns Codex usage rows and limit readings to accounts. Every account has
// its own weekly window, so the reset time of the long window tells accounts
// apart: readings whose window has really started anchor clusters of reset
// times, each cluster gets the one account (or vouched creator) seen in it,
// and the result goes into the `owner` column of usage_event and
// limit_snapshot. Recomputed from all evidence on every run; only rows whose
// owner changes are written.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "countwell/tallyloom-core/core/Result.h"

namespace tallyloom {

class UsageStore;

namespace CodexAttribution {

// Owner of readings that no evidence and no default owner attributes.
inline constexpr std::string_view kUnknownOwner = "?";
// Reset times (seconds) this close belong together.
inline constexpr int64_t kClusterGapSeconds = 120;
// Time spans overlapping by more than this (ms) mean two accounts in parallel.
inline constexpr int64_t kOverlapLimitMs = 600000;

// A closed range of reset times.
struct ResetRange {
    int64_t lo = 0;
    int64_t hi = 0;
    bool operator==(const ResetRange&) const = default;
};

struct TimeSpan {
    int64_t start = 0;
    int64_t end = 0;
};

// Sorted, de-duplicated values grouped into ranges: a value at most 120
// above the current range's top extends it.
std::vector<ResetRange> cluster_resets(std::vector<int64_t> values);

// Index of the range `x` belongs to: the first range whose hi + 120 >= x,
// when its lo - 120 <= x.
std::optional<size_t> find_cluster(const std::vector<ResetRange>& ranges, int64_t x);

// True when two spans each start more than 10 minutes before the other ends.
bool spans_overlap(std::vector<TimeSpan> spans);

// A window (minutes, resets_at seconds, used percent) seen at `tsMs` that
// has not really started: barely used and resetting a whole window ahead.
bool window_is_fresh(int64_t minutes, int64_t resetsAt, std::optional<double> used, int64_t tsMs);

// Recomputes every Codex owner and writes the changed ones in one
// transaction; on a store error nothing is written.
Status attribute_codex_owners(UsageStore& store);

// The owner of the newest Codex reading at or before `tsMs` whose owner is
// not `excluded` (NULL counts as a value): none when there is no such
// reading, else the owner (which may be NULL).
Result<std::optional<std::optional<std::string>>> last_codex_owner_before(UsageStore& store,
                                                                          const std::optional<std::string>& excluded,
                                                                          int64_t tsMs);

}  // namespace CodexAttribution

}  // namespace tallyloom
