#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pricing {

// What pricing reads of one usage event. Views into the caller's row; the
// row must outlive it.
struct CostInput {
    std::string_view model;
    int64_t tsMs = 0;
    uint64_t input = 0;
    uint64_t cacheRead = 0;
    uint64_t cacheWrite = 0;    // all cache writes
    uint64_t cacheWrite1h = 0;  // the part of cacheWrite with a one-hour lifetime
    uint64_t output = 0;        // reasoning tokens are already inside
    uint64_t requestInput = 0;  // full prompt size; picks the long-context prices
    uint32_t webSearch = 0;
    std::optional<std::string_view> speed;
    std::optional<std::string_view> inferenceGeo;
};

} // namespace pricing
