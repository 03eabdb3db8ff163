#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pricing {

// One block of token prices, US dollars per million tokens. The optional
// prices fall back as the cost rules say (see EventCost).
struct TokenPrices {
    double input = 0;
    double output = 0;
    std::optional<double> cacheRead;
    std::optional<double> cacheWrite5m;
    std::optional<double> cacheWrite1h;
};

// Prices that replace the normal ones when a request's prompt is larger than
// `threshold` tokens.
struct LongContext {
    uint64_t threshold = 0;
    TokenPrices prices;
};

// A discount outside the provider's busy hours. Busy hours are half-open
// [start, end) ranges of UTC hours on Monday to Friday.
struct OffPeak {
    double multiplier = 1;
    std::vector<std::pair<uint8_t, uint8_t>> peakHoursUtc;
};

// The prices of one model as the table lists them.
struct ModelPrice {
    std::string id;
    std::string provider;
    std::vector<std::string> aliases;
    TokenPrices prices;
    std::optional<LongContext> longContext;
    std::unordered_map<std::string, double> speedMultipliers;
    std::unordered_map<std::string, double> geoMultipliers;
    std::optional<double> webSearchPer1k;
    std::optional<OffPeak> offPeak;
    std::optional<std::string> verifiedAt;
    std::optional<std::string> notes;

    // Off-peak factor x (speed factor x geo factor) for a request at tsMs.
    // Speed and region keys match byte for byte; a missing entry is 1.
    double multiplier(int64_t tsMs, std::optional<std::string_view> speed,
                      std::optional<std::string_view> inferenceGeo) const;
};

} // namespace pricing
