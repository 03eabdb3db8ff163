#include "countwell/tallyloom-core/pricing/EventCost.h"

#include <algorithm>

namespace pricing {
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
    double t1h; // one-hour cache-write tokens
    double t5m; // five-minute cache-write tokens
};

Pricing priceRow(const ModelPrice& model, const CostInput& row) {
    const bool longContext = model.longContext && row.requestInput > model.longContext->threshold;
    const TokenPrices& block = longContext ? model.longContext->prices : model.prices;
    EffectivePrices p{};
    p.in = block.input;
    p.out = block.output;
    p.read = block.cacheRead.value_or(block.input);
    p.write5m = block.cacheWrite5m.value_or(block.input);
    p.write1h = block.cacheWrite1h.value_or(p.write5m);

    const uint64_t oneHour = std::min(row.cacheWrite, row.cacheWrite1h);
    const uint64_t fiveMinute = row.cacheWrite - oneHour;
    return Pricing{p, model.multiplier(row.tsMs, row.speed, row.inferenceGeo), static_cast<double>(oneHour),
                   static_cast<double>(fiveMinute)};
}

} // namespace

EventCost event_cost(const ModelPrice& model, const CostInput& row) {
    const Pricing priced = priceRow(model, row);
    const EffectivePrices& p = priced.prices;
    const double m = priced.multiplier;

    EventCost cost;
    cost.inputUsd = m * (p.in * static_cast<double>(row.input) / kPerMillion);
    cost.outputUsd = m * (p.out * static_cast<double>(row.output) / kPerMillion);
    cost.cacheReadUsd = m * (p.read * static_cast<double>(row.cacheRead) / kPerMillion);
    cost.cacheWriteUsd = m * (p.write1h * priced.t1h / kPerMillion) + m * (p.write5m * priced.t5m / kPerMillion);
    if (model.webSearchPer1k) cost.webSearchUsd = *model.webSearchPer1k * static_cast<double>(row.webSearch) / 1000.0;
    return cost;
}

double cache_savings(const ModelPrice& model, const CostInput& row) {
    const Pricing priced = priceRow(model, row);
    const EffectivePrices& p = priced.prices;
    const double m = priced.multiplier;

    const double saved = m * ((p.in - p.read) * static_cast<double>(row.cacheRead) / kPerMillion);
    const double premium = m * ((p.write1h - p.in) * priced.t1h / kPerMillion) +
                           m * ((p.write5m - p.in) * priced.t5m / kPerMillion);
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

} // namespace pricing
