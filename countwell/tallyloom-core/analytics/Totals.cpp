#include "countwell/tallyloom-core/analytics/Totals.h"

#include "countwell/tallyloom-core/core/Saturating.h"

namespace tallyloom {

uint64_t row_tokens(const CostInput& row) {
    return Saturating::add(Saturating::add(Saturating::add(row.input, row.cache_read), row.cache_write), row.output);
}

uint64_t row_tokens(const UsageRow& row) { return row_tokens(cost_input(row)); }

void Totals::add(uint64_t rowTokens, const std::optional<EventCost>& cost, double savings) {
    events = Saturating::add(events, uint64_t{1});
    tokens = Saturating::add(tokens, rowTokens);
    cache_savings_usd += savings;
    if (cost)
        cost_usd += cost->total();
    else
        unpriced_events = Saturating::add(unpriced_events, uint64_t{1});
}

}  // namespace tallyloom
