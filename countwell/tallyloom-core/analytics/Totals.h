#pragma once

#include "countwell/tallyloom-core/pricing/CostInput.h"
#include "countwell/tallyloom-core/pricing/EventCost.h"

#include <cstdint>
#include <optional>

namespace tallyloom {

// input + cache read + cache write + output, saturating. One-hour cache
// writes and reasoning are parts of cache write and output, so not added.
uint64_t row_tokens(const CostInput& row);
uint64_t row_tokens(const UsageRow& row);

// What one set of usage rows adds up to.
struct Totals {
    uint64_t events = 0;
    uint64_t tokens = 0;
    double cost_usd = 0;
    uint64_t unpriced_events = 0;
    double cache_savings_usd = 0;  // may be negative

    // cost is none for a row whose model has no price.
    void add(uint64_t rowTokens, const std::optional<EventCost>& cost, double savings);
};

}  // namespace tallyloom
