#pragma once

#include "countwell/tallyloom-core/pricing/CostInput.h"
#include "countwell/tallyloom-core/pricing/PricingTable.h"

#include <optional>

namespace tallyloom {

// The cost of one priced event in US dollars, never rounded.
struct EventCost {
    double input_usd = 0;
    double output_usd = 0;
    double cache_read_usd = 0;
    double cache_write_usd = 0;  // one-hour and five-minute writes together
    double web_search_usd = 0;

    // input + output, then + cache read, + cache write, + web search, in that order.
    double total() const { return input_usd + output_usd + cache_read_usd + cache_write_usd + web_search_usd; }
};

// None when the table has no price for the event's model.
std::optional<EventCost> event_cost(const PricingTable& table, const CostInput& row);

// What cache reads saved against the input price, less what cache writes paid
// above it; 0 for an unpriced event, negative when the writes cost more.
double cache_savings(const PricingTable& table, const CostInput& row);

// The same for a row read back from the store.
std::optional<EventCost> event_cost(const PricingTable& table, const UsageRow& row);
double cache_savings(const PricingTable& table, const UsageRow& row);

// The same for a model whose prices the caller already found.
EventCost event_cost(const ModelPrice& price, const CostInput& row);
double cache_savings(const ModelPrice& price, const CostInput& row);

}  // namespace tallyloom
