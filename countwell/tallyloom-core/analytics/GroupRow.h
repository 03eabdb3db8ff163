#pragma once

#include "countwell/tallyloom-core/analytics/Totals.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tallyloom {

// One line of a breakdown (by tool, model or project).
struct GroupRow {
    std::string key;  // identifies the group
    std::string label;  // what the user sees
    bool hidden = false;
    Totals totals;
};

// Looks groups up by string_view without building a key string per row.
struct GroupKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

using GroupMap = std::unordered_map<std::string, GroupRow, GroupKeyHash, std::equal_to<>>;

// Adds a row to the group of `key`, creating it with this label and hidden
// flag; an existing group keeps its own.
void group_add(GroupMap& map, std::string_view key, std::string_view label, bool hidden, uint64_t rowTokens,
               const std::optional<EventCost>& cost, double savings);

// Every group, most expensive first, then most tokens, then key in byte order.
std::vector<GroupRow> collect_sorted_groups(GroupMap&& map);

}  // namespace tallyloom
