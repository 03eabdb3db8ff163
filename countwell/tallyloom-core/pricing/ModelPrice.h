#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tallyloom {

// One block of token prices, US dollars per million tokens. The optional
// prices fall back as the cost rules say (see EventCost).
struct TokenPrices {
    double input = 0;
    double output = 0;
    std::optional<double> cache_read;
    std::optional<double> cache_write_5m;
    std::optional<double> cache_write_1h;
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
    std::vector<std::pair<uint8_t, uint8_t>> peak_hours_utc;
};

// The prices of one model as the table lists them.
struct ModelPrice {
    std::string id;
    std::string provider;
    std::vector<std::string> aliases;
    TokenPrices prices;
    std::optional<LongContext> long_context;
    std::unordered_map<std::string, double> speed_multipliers;
    std::unordered_map<std::string, double> geo_multipliers;
    std::optional<double> web_search_per_1k;
    std::optional<OffPeak> off_peak;
    std::optional<std::string> verified_at;
    std::optional<std::string> notes;

    // Off-peak factor x (speed factor x geo factor) for a request at ts_ms.
    // Speed and region keys match byte for byte; a missing entry is 1.
    double multiplier(int64_t ts_ms, std::optional<std::string_view> speed,
                      std::optional<std::string_view> inference_geo) const;
};

}  // namespace tallyloom
