#include "countwell/tallyloom-core/pricing/EventCost.h"

#include <algorithm>

namespace tallyloom {
namespace {

constexpr double kPerMillion = 1'000'000.0;

// Prices per million tokens after the fallbacks, which stay inside one block:
// a long-context block without cache prices falls back to its own input price.
struct EffectivePrices {
    double in, out, read, write5m, write1h;
};

struct Pricing {
    EffectivePrices prices;
    double multiplier;
    double t1h;  // one-hour cache-write tokens
    double t5m;  // five-minute cache-write tokens
};

Pricing priceRow(const ModelPrice& model, const CostInput& row) {
    const bool long_context = model.long_context && row.request_input > model.long_context->threshold;
    const TokenPrices& block = long_context ? model.long_context->prices : model.prices;
    EffectivePrices p{};
    p.in = block.input;
    p.out = block.output;
    p.read = block.cache_read.value_or(block.input);
    p.write5m = block.cache_write_5m.value_or(block.input);
    p.write1h = block.cache_write_1h.value_or(p.write5m);

    const uint64_t oneHour = std::min(row.cache_write, row.cache_write_1h);
    const uint64_t fiveMinute = row.cache_write - oneHour;
    return Pricing{p, model.multiplier(row.ts_ms, row.speed, row.inference_geo), static_cast<double>(oneHour),
                   static_cast<double>(fiveMinute)};
}

}  // namespace

EventCost event_cost(const ModelPrice& model, const CostInput& row) {
    const Pricing priced = priceRow(model, row);
    const EffectivePrices& p = priced.prices;
    const double m = priced.multiplier;

    EventCost cost;
    cost.input_usd = m * (p.in * static_cast<double>(row.input) / kPerMillion);
    cost.output_usd = m * (p.out * static_cast<double>(row.output) / kPerMillion);
    cost.cache_read_usd = m * (p.read * static_cast<double>(row.cache_read) / kPerMillion);
    cost.cache_write_usd = m * (p.write1h * priced.t1h / kPerMillion) + m * (p.write5m * priced.t5m / kPerMillion);
    if (model.web_search_per_1k)
        cost.web_search_usd = *model.web_search_per_1k * static_cast<double>(row.web_search) / 1000.0;
    return cost;
}

double cache_savings(const ModelPrice& model, const CostInput& row) {
    const Pricing priced = priceRow(model, row);
    const EffectivePrices& p = priced.prices;
    const double m = priced.multiplier;

    const double saved = m * ((p.in - p.read) * static_cast<double>(row.cache_read) / kPerMillion);
    const double premium =
        m * ((p.write1h - p.in) * priced.t1h / kPerMillion) + m * ((p.write5m - p.in) * priced.t5m / kPerMillion);
    return saved - premium;
}

std::optional<EventCost> event_cost(const PricingTable& table, const CostInput& row) {
    const ModelPrice* model = table.find(row.model);
    if (!model) return std::nullopt;
    return event_cost(*model, row);
}

double cache_savings(const PricingTable& table, const CostInput& row) {
    const ModelPrice* model = table.find(row.model);
    return model ? cache_savings(*model, row) : 0;
}

std::optional<EventCost> event_cost(const PricingTable& table, const UsageRow& row) {
    return event_cost(table, cost_input(row));
}

double cache_savings(const PricingTable& table, const UsageRow& row) { return cache_savings(table, cost_input(row)); }

}  // namespace tallyloom
