#pragma once

#include "countwell/tallyloom-core/pricing/CostInput.h"
#include "countwell/tallyloom-core/pricing/EventCost.h"

#include <cstdint>
#include <optional>

namespace analytics {

// input + cache read + cache write + output, saturating. One-hour cache
// writes and reasoning are parts of cache write and output, so not added.
uint64_t row_tokens(const pricing::CostInput& row);

// What one set of usage rows adds up to.
struct Totals {
    uint64_t events = 0;
    uint64_t tokens = 0;
    double costUsd = 0;
    uint64_t unpricedEvents = 0;
    double cacheSavingsUsd = 0; // may be negative

    // cost is none for a row whose model has no price.
    void add(uint64_t rowTokens, const std::optional<pricing::EventCost>& cost, double savings);
};

} // namespace analytics
