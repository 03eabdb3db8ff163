#include "countwell/tallyloom-core/analytics/Totals.h"

#include <limits>

namespace tallyloom {
namespace {

uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

} // namespace

uint64_t row_tokens(const CostInput& row) {
    return saturatingAdd(saturatingAdd(saturatingAdd(row.input, row.cache_read), row.cache_write), row.output);
}

uint64_t row_tokens(const UsageRow& row) { return row_tokens(cost_input(row)); }

void Totals::add(uint64_t rowTokens, const std::optional<EventCost>& cost, double savings) {
    events = saturatingAdd(events, 1);
    tokens = saturatingAdd(tokens, rowTokens);
    cache_savings_usd += savings;
    if (cost)
        cost_usd += cost->total();
    else
        unpriced_events = saturatingAdd(unpriced_events, 1);
}

} // namespace tallyloom
