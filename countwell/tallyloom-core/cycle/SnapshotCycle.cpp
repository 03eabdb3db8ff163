#include "countwell/tallyloom-core/cycle/SnapshotCycle.h"

#include "countwell/tallyloom-core/accounts/CodexAttribution.h"
#include "countwell/tallyloom-core/analytics/AnalyticsSummary.h"
#include "countwell/tallyloom-core/analytics/LimitRows.h"
#include "countwell/tallyloom-core/analytics/Period.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/cycle/SummaryJson.h"
#include "countwell/tallyloom-core/ingest/IngestPipeline.h"
#include "countwell/tallyloom-core/pricing/PricingTable.h"
#include "countwell/tallyloom-core/sources/SourceDiscovery.h"
#include "countwell/tallyloom-core/core/Utf8.h"
#include "countwell/tallyloom-core/store/StoreQueries.h"
#include "countwell/tallyloom-core/store/UsageStore.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <unistd.h>

namespace tallyloom::SnapshotCycle {
namespace {

void write_to_standard_error(const SourceFile& file, std::string_view reason) {
    const std::string line = failure_report(file, reason);
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

bool is_known_period(std::string_view period) { return period_from_string(period).has_value(); }

std::string failure_report(const SourceFile& file, std::string_view reason) {
    std::string line = "countwell: cannot ingest ";
    line += Utf8::lossy(file.path.native());
    line += ": ";
    line += reason;
    line += '\n';
    return line;
}

Result<Json> build_snapshot(UsageStore& store, const PricingTable& table, std::string_view period,
                            const Json& live_rows, const Environment& environment) {
    const auto knownPeriod = period_from_string(period);
    if (!knownPeriod) return Error{"unknown period " + std::string(period)};

    const ToolEnv env = environment.read_env ? environment.read_env() : ToolEnv::from_process();
    const std::vector<SourceFile> files = SourceDiscovery::discover_sources(env);

    store.clearStatementCache();
    // The row count before the first write. When no file has anything new,
    // nothing is written and no count is needed: no event is new.
    std::optional<int64_t> before;
    auto countBefore = [&] {
        const auto count = store::count_usage_events(store);
        before = count ? *count : 0;
    };

    const auto& report = environment.report_failure ? environment.report_failure : write_to_standard_error;
    std::vector<IngestOutcome> outcomes;
    if (environment.ingest_file) {
        countBefore();
        outcomes.reserve(files.size());
        for (const SourceFile& file : files) {
            try {
                outcomes.push_back(environment.ingest_file(store, file));
            } catch (...) {
                outcomes.push_back(IngestOutcome::failed(std::string(ingest::kParserStopped)));
            }
        }
    } else {
        // A fault inside a reader fails only its file; the batch being
        // written is rolled back as its transaction guard unwinds.
        ingest::PipelineOptions options = environment.pipeline;
        options.before_writing = countBefore;
        outcomes = ingest::ingest_files(store, files, options);
    }
    int64_t ingested = 0;
    bool codexIngested = false;
    for (size_t i = 0; i < files.size(); ++i) {
        const IngestOutcome& outcome = outcomes[i];
        switch (outcome.kind) {
        case IngestOutcome::Kind::ingested:
            ++ingested;
            codexIngested = codexIngested || files[i].kind == ParserKind::codex_rollout;
            break;
        case IngestOutcome::Kind::failed: report(files[i], outcome.message); break;
        case IngestOutcome::Kind::unchanged: break;
        }
    }

    if (ingested > 0) {
        store.clearStatementCache();
        (void)store.deleteUnreferencedProjects();  // a failure only leaves unused projects behind
    }
    if (codexIngested) (void)CodexAttribution::attribute_codex_owners(store);  // a failure keeps the old owners

    int64_t newEvents = 0;
    if (before) {
        const auto countAfter = store::count_usage_events(store);
        newEvents = (countAfter ? *countAfter : 0) - *before;  // row counts: never overflows
    }

    const int64_t now = TimeSupport::now_ms();
    const PeriodWindow window = period_window(*knownPeriod, now);
    auto summary = analytics_summary(store, table, window.from_ms, window.to_ms);
    if (!summary) return summary.error();
    auto limits = LimitRows::query_analytics(store, now);
    if (!limits) return limits.error();

    // The sources as they are after the ingest run; when no file had
    // anything new, the listing from the start of the cycle is current.
    std::vector<SourceFile> rediscovered;
    if (before) rediscovered = SourceDiscovery::discover_sources(env);
    const std::vector<SourceRow> sources = SourceDiscovery::source_rows(env, before ? rediscovered : files);

    Json snapshot = OutputLine::line_of_type("snapshot");
    snapshot["generated_ms"] = now;
    snapshot["period"] = std::string(period);
    snapshot["totals"] = SummaryJson::totals_json(summary->totals);
    snapshot["previous"] = SummaryJson::previous_json(summary->previous);
    snapshot["by_tool"] = SummaryJson::group_rows_json(summary->by_tool, summary->by_tool.size());
    snapshot["by_model"] = SummaryJson::group_rows_json(summary->by_model, 5);
    snapshot["by_project"] = SummaryJson::group_rows_json(summary->by_project, 5);
    snapshot["by_accuracy"] = SummaryJson::by_accuracy_json(*summary);
    snapshot["limits"] = LimitRows::limit_rows_json(*limits);
    snapshot["sources"] = OutputLine::source_rows_json(sources);
    snapshot["new_events"] = newEvents;
    snapshot["live"] = live_rows;
    snapshot["pricing_as_of"] = PricingTable::bundled_updated_at();
    return snapshot;
}

}  // namespace tallyloom::SnapshotCycle
