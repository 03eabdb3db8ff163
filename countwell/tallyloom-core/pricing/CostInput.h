#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallyloom {

struct UsageRow;

// What pricing reads of one usage event. Views into the caller's row; the
// row must outlive it.
struct CostInput {
    std::string_view model;
    int64_t ts_ms = 0;
    uint64_t input = 0;
    uint64_t cache_read = 0;
    uint64_t cache_write = 0;  // all cache writes
    uint64_t cache_write_1h = 0;  // the part of cache_write with a one-hour lifetime
    uint64_t output = 0;  // reasoning tokens are already inside
    uint64_t request_input = 0;  // full prompt size; picks the long-context prices
    uint32_t web_search = 0;
    std::optional<std::string_view> speed;
    std::optional<std::string_view> inference_geo;
};

// What pricing reads of a stored row. Counts the store holds as signed integers are
// read as 0 when negative; web-search counts clamp at the 32-bit maximum.
CostInput cost_input(const UsageRow& row);

}  // namespace tallyloom
