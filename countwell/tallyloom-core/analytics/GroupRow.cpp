#include "countwell/tallyloom-core/analytics/GroupRow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tallyloom {
namespace {

// A cost that is not a number sorts as the cheapest, so the order stays total.
double orderCost(double cost) { return std::isnan(cost) ? -std::numeric_limits<double>::infinity() : cost; }

}  // namespace

void group_add(GroupMap& map, std::string_view key, std::string_view label, bool hidden, uint64_t rowTokens,
               const std::optional<EventCost>& cost, double savings) {
    auto it = map.find(key);
    if (it == map.end())
        it = map.emplace(std::string(key), GroupRow{std::string(key), std::string(label), hidden, {}}).first;
    it->second.totals.add(rowTokens, cost, savings);
}

std::vector<GroupRow> collect_sorted_groups(GroupMap&& map) {
    std::vector<GroupRow> rows;
    rows.reserve(map.size());
    for (auto& [key, row] : map) rows.push_back(std::move(row));
    map.clear();
    std::sort(rows.begin(), rows.end(), [](const GroupRow& a, const GroupRow& b) {
        const double ca = orderCost(a.totals.cost_usd), cb = orderCost(b.totals.cost_usd);
        if (ca != cb) return ca > cb;
        if (a.totals.tokens != b.totals.tokens) return a.totals.tokens > b.totals.tokens;
        return a.key < b.key;
    });
    return rows;
}

}  // namespace tallyloom
