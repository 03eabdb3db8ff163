#include "countwell/tallyloom-core/cycle/SummaryJson.h"

#include <algorithm>

namespace tallyloom::SummaryJson {

Json totals_json(const Totals& totals) {
    Json out = Json::object();
    out["tokens"] = totals.tokens;
    out["cost_usd"] = totals.cost_usd;
    out["events"] = totals.events;
    out["unpriced_events"] = totals.unpriced_events;
    out["cache_savings_usd"] = totals.cache_savings_usd;
    return out;
}

Json previous_json(const Totals& previous) {
    Json out = Json::object();
    out["tokens"] = previous.tokens;
    out["cost_usd"] = previous.cost_usd;
    return out;
}

Json group_row_json(const GroupRow& row) {
    Json out = Json::object();
    out["key"] = row.key;
    out["label"] = row.hidden ? std::string("Hidden project") : row.label;
    out["tokens"] = row.totals.tokens;
    out["cost_usd"] = row.totals.cost_usd;
    out["events"] = row.totals.events;
    return out;
}

Json group_rows_json(const std::vector<GroupRow>& rows, size_t n) {
    Json list = Json::array();
    const size_t count = std::min(n, rows.size());
    for (size_t i = 0; i < count; ++i) list.push_back(group_row_json(rows[i]));
    return list;
}

Json by_accuracy_json(const AnalyticsSummary& summary) {
    Json out = Json::object();
    for (const auto& [accuracy, events] : summary.by_accuracy) out[accuracy] = events;  // the map is in byte order
    return out;
}

}  // namespace tallyloom::SummaryJson
