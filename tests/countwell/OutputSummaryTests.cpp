#include "countwell/tallyloom-core/cycle/SummaryJson.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tallyloom;

namespace {

GroupRow group(std::string key, std::string label, bool hidden, double cost, uint64_t tokens) {
    GroupRow row;
    row.key = std::move(key);
    row.label = std::move(label);
    row.hidden = hidden;
    row.totals.cost_usd = cost;
    row.totals.tokens = tokens;
    row.totals.events = 2;
    return row;
}

}  // namespace

TEST(OutputSummary, GroupRowsShowHiddenProjectsAndKeepTheFirstRows) {
    std::vector<GroupRow> rows;
    for (int i = 0; i < 8; ++i)
        rows.push_back(group("m" + std::to_string(i), "m" + std::to_string(i), false, 8.0 - i, 10));
    rows[0] = group("7", "secret-name", true, 3.0, 1500);
    rows[1].totals.cost_usd = std::nan("");

    const auto json = SummaryJson::group_rows_json(rows, 5);
    ASSERT_EQ(json.size(), 5u);
    EXPECT_EQ(json[0].dump(), R"({"key":"7","label":"Hidden project","tokens":1500,"cost_usd":3.0,"events":2})");
    EXPECT_EQ(json[1]["cost_usd"].dump(), "null");
    EXPECT_EQ(json[4]["key"], "m4");
    EXPECT_EQ(SummaryJson::group_rows_json(rows, rows.size()).size(), 8u);
    EXPECT_EQ(SummaryJson::group_rows_json({}, 5).dump(), "[]");
}

TEST(OutputSummary, EmptySummaryWritesZerosAndAnEmptyAccuracyObject) {
    const AnalyticsSummary empty;
    EXPECT_EQ(SummaryJson::totals_json(empty.totals).dump(),
              R"({"tokens":0,"cost_usd":0.0,"events":0,"unpriced_events":0,"cache_savings_usd":0.0})");
    EXPECT_EQ(SummaryJson::previous_json(empty.previous).dump(), R"({"tokens":0,"cost_usd":0.0})");
    EXPECT_EQ(SummaryJson::by_accuracy_json(empty).dump(), "{}");

    AnalyticsSummary counted;
    counted.by_accuracy["exact"] = 3;
    counted.by_accuracy["captured"] = 1;
    counted.by_accuracy["estimated"] = 2;
    EXPECT_EQ(SummaryJson::by_accuracy_json(counted).dump(), R"({"captured":1,"estimated":2,"exact":3})");
}
