#include "countwell/tallyloom-core/pricing/CostInput.h"

#include "countwell/tallyloom-core/store/StoreQueries.h"

#include <algorithm>
#include <limits>

namespace tallyloom {
namespace {

uint64_t count(int64_t stored) { return stored < 0 ? 0 : static_cast<uint64_t>(stored); }

}  // namespace

CostInput cost_input(const UsageRow& row) {
    CostInput in;
    in.model = row.model;
    in.ts_ms = row.ts_ms;
    in.input = count(row.input);
    in.cache_read = count(row.cache_read);
    in.cache_write = count(row.cache_write);
    in.cache_write_1h = count(row.cache_write_1h);
    in.output = count(row.output);
    in.request_input = count(row.request_input);
    in.web_search =
        static_cast<uint32_t>(std::min<uint64_t>(count(row.web_search), std::numeric_limits<uint32_t>::max()));
    if (row.speed) in.speed = *row.speed;
    if (row.inference_geo) in.inference_geo = *row.inference_geo;
    return in;
}

}  // namespace tallyloom
