#include "countwell/tallyloom-core/analytics/AnalyticsSummary.h"

#include "countwell/tallyloom-core/analytics/Period.h"
#include "countwell/tallyloom-core/store/StoreQueries.h"

#include <charconv>

namespace tallyloom {

void SummaryBuilder::addProject(int64_t id, std::string name, bool hidden) {
    projects_.insert_or_assign(id, Project{std::move(name), hidden});
}

SummaryBuilder::Priced SummaryBuilder::price(const CostInput& usage) {
    auto it = prices_.find(usage.model);
    if (it == prices_.end()) it = prices_.emplace(std::string(usage.model), table_.find(usage.model)).first;
    const ModelPrice* model = it->second;
    if (!model) return {};
    return {event_cost(*model, usage), cache_savings(*model, usage)};
}

void SummaryBuilder::addPeriodRow(const AnalyticsRow& row) {
    const Priced priced = price(row.usage);
    const uint64_t tokens = row_tokens(row.usage);

    summary_.totals.add(tokens, priced.cost, priced.savings);
    group_add(tools_, row.tool, row.tool, false, tokens, priced.cost, priced.savings);
    group_add(models_, row.usage.model, row.usage.model, false, tokens, priced.cost, priced.savings);

    const auto project = row.projectId ? projects_.find(*row.projectId) : projects_.end();
    if (project != projects_.end()) {
        char key[24];
        const auto end = std::to_chars(key, key + sizeof key, *row.projectId).ptr;
        group_add(projectGroups_, std::string_view(key, static_cast<size_t>(end - key)), project->second.name,
                  project->second.hidden, tokens, priced.cost, priced.savings);
    } else {
        group_add(projectGroups_, "none", "", false, tokens, priced.cost, priced.savings);
    }

    auto accuracy = summary_.by_accuracy.find(row.accuracy);
    if (accuracy == summary_.by_accuracy.end())
        accuracy = summary_.by_accuracy.emplace(std::string(row.accuracy), 0).first;
    ++accuracy->second;
}

void SummaryBuilder::addPreviousRow(const CostInput& usage) {
    const Priced priced = price(usage);
    summary_.previous.add(row_tokens(usage), priced.cost, priced.savings);
}

AnalyticsSummary SummaryBuilder::finish() && {
    summary_.by_tool = collect_sorted_groups(std::move(tools_));
    summary_.by_model = collect_sorted_groups(std::move(models_));
    summary_.by_project = collect_sorted_groups(std::move(projectGroups_));
    return std::move(summary_);
}

Result<AnalyticsSummary> analytics_summary(UsageStore& store, const PricingTable& table, int64_t from_ms,
                                           int64_t to_ms) {
    auto projects = store::projects(store);
    if (!projects) return projects.error();
    SummaryBuilder builder(table);
    for (ProjectRow& project : *projects) builder.addProject(project.id, std::move(project.name), project.hidden);

    // Streamed: the window's rows are priced as they are read, never held.
    Status window = store::for_each_analytics_row(store, from_ms, to_ms, [&](const UsageRow& row) {
        builder.addPeriodRow({cost_input(row), toString(row.tool), toString(row.accuracy), row.project_id});
    });
    if (!window) return window.error();

    const PeriodWindow previous = previous_window(from_ms, to_ms);
    Status previousWindow = store::for_each_analytics_row(
        store, previous.from_ms, previous.to_ms, [&](const UsageRow& row) { builder.addPreviousRow(cost_input(row)); });
    if (!previousWindow) return previousWindow.error();

    return std::move(builder).finish();
}

}  // namespace tallyloom
