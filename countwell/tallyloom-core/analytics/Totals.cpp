#include "countwell/tallyloom-core/analytics/Totals.h"

#include <limits>

namespace analytics {
namespace {

uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

} // namespace

uint64_t row_tokens(const pricing::CostInput& row) {
    return saturatingAdd(saturatingAdd(saturatingAdd(row.input, row.cacheRead), row.cacheWrite), row.output);
}

void Totals::add(uint64_t rowTokens, const std::optional<pricing::EventCost>& cost, double savings) {
    events = saturatingAdd(events, 1);
    tokens = saturatingAdd(tokens, rowTokens);
    cacheSavingsUsd += savings;
    if (cost)
        costUsd += cost->total();
    else
        unpricedEvents = saturatingAdd(unpricedEvents, 1);
}

} // namespace analytics
