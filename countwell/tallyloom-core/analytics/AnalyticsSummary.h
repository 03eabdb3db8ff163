#pragma once

#include "countwell/tallyloom-core/analytics/GroupRow.h"
#include "countwell/tallyloom-core/analytics/Totals.h"
#include "countwell/tallyloom-core/pricing/CostInput.h"
#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/pricing/PricingTable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tallyloom {

class UsageStore;

// Totals, breakdowns and accuracy counts of one period.
struct AnalyticsSummary {
    Totals totals;
    Totals previous;  // the window just before; no breakdowns
    std::vector<GroupRow> by_tool;
    std::vector<GroupRow> by_model;
    std::vector<GroupRow> by_project;
    std::map<std::string, uint64_t, std::less<>> by_accuracy;  // accuracy text id -> events, in byte order
};

// What the analytics read of one usage row besides its prices.
struct AnalyticsRow {
    CostInput usage;
    std::string_view tool;  // tool text id
    std::string_view accuracy;  // accuracy text id
    std::optional<int64_t> projectId;
};

// Builds an AnalyticsSummary from rows handed in one at a time: prices every
// row with the table, adds it to the totals and to the tool, model and
// project groups. Knows nothing of the store.
class SummaryBuilder {
public:
    explicit SummaryBuilder(const PricingTable& table) : table_(table) {}

    void addProject(int64_t id, std::string name, bool hidden);
    void addPeriodRow(const AnalyticsRow& row);
    void addPreviousRow(const CostInput& usage);

    AnalyticsSummary finish() &&;

private:
    struct Priced {
        std::optional<EventCost> cost;
        double savings = 0;
    };
    Priced price(const CostInput& usage);

    struct Project {
        std::string name;
        bool hidden = false;
    };

    const PricingTable& table_;
    std::unordered_map<int64_t, Project> projects_;
    // Model text -> its prices (null: unpriced), so each name is looked up once.
    std::unordered_map<std::string, const ModelPrice*, GroupKeyHash, std::equal_to<>> prices_;
    AnalyticsSummary summary_;
    GroupMap tools_, models_, projectGroups_;
};

// Reads the projects and the rows of [from_ms, to_ms) and of the window just
// before it from the store, prices every row and sums them up. Any failing
// query fails the whole summary with the store's error.
Result<AnalyticsSummary> analytics_summary(UsageStore& store, const PricingTable& table, int64_t from_ms,
                                           int64_t to_ms);

}  // namespace tallyloom
