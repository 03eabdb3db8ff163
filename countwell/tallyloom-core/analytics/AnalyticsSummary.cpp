#include "countwell/tallyloom-core/analytics/AnalyticsSummary.h"

#include <charconv>

namespace analytics {

void SummaryBuilder::addProject(int64_t id, std::string name, bool hidden) {
    projects_.insert_or_assign(id, Project{std::move(name), hidden});
}

SummaryBuilder::Priced SummaryBuilder::price(const pricing::CostInput& usage) {
    auto it = prices_.find(usage.model);
    if (it == prices_.end()) it = prices_.emplace(std::string(usage.model), table_.find(usage.model)).first;
    const pricing::ModelPrice* model = it->second;
    if (!model) return {};
    return {pricing::event_cost(*model, usage), pricing::cache_savings(*model, usage)};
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

    auto accuracy = summary_.byAccuracy.find(row.accuracy);
    if (accuracy == summary_.byAccuracy.end()) accuracy = summary_.byAccuracy.emplace(std::string(row.accuracy), 0).first;
    ++accuracy->second;
}

void SummaryBuilder::addPreviousRow(const pricing::CostInput& usage) {
    const Priced priced = price(usage);
    summary_.previous.add(row_tokens(usage), priced.cost, priced.savings);
}

AnalyticsSummary SummaryBuilder::finish() && {
    summary_.byTool = collect_sorted_groups(std::move(tools_));
    summary_.byModel = collect_sorted_groups(std::move(models_));
    summary_.byProject = collect_sorted_groups(std::move(projectGroups_));
    return std::move(summary_);
}

} // namespace analytics
