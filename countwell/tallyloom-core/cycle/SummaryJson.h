#pragma once

// The snapshot members built from the period's analytics: totals, previous,
// the group rows and the accuracy counts.

#include "countwell/tallyloom-core/analytics/AnalyticsSummary.h"
#include "countwell/tallyloom-core/cycle/OutputLine.h"

#include <cstddef>
#include <vector>

namespace tallyloom::SummaryJson {

using Json = OutputLine::Json;

// tokens, cost_usd, events, unpriced_events, cache_savings_usd.
Json totals_json(const Totals& totals);
// tokens and cost_usd only.
Json previous_json(const Totals& previous);
// key, label ("Hidden project" for a hidden one), tokens, cost_usd, events.
Json group_row_json(const GroupRow& row);
// The first `n` rows, in their order.
Json group_rows_json(const std::vector<GroupRow>& rows, size_t n);
// One member per accuracy text that occurred, in byte order of the names.
Json by_accuracy_json(const AnalyticsSummary& summary);

}  // namespace tallyloom::SummaryJson
