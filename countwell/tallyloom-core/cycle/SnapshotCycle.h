#pragma once

// One snapshot cycle: discover the tools' files, ingest what is new into the
// usage store, then summarise the chosen period into the snapshot object.

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/cycle/OutputLine.h"
#include "countwell/tallyloom-core/ingest/IngestOutcome.h"
#include "countwell/tallyloom-core/ingest/IngestPipeline.h"
#include "countwell/tallyloom-core/sources/SourceFile.h"
#include "countwell/tallyloom-core/sources/ToolEnv.h"

#include <functional>
#include <string_view>

namespace tallyloom {

class PricingTable;
class UsageStore;

namespace SnapshotCycle {

using Json = OutputLine::Json;

// What a cycle calls outside the store; tests replace these.
struct Environment {
    std::function<ToolEnv()> read_env = &ToolEnv::from_process;
    // One file at a time (tests); empty: the files go through the ingest pipeline.
    std::function<IngestOutcome(UsageStore&, const SourceFile&)> ingest_file;
    ingest::PipelineOptions pipeline;
    // Told about every file that failed to ingest (default: one line on standard error).
    std::function<void(const SourceFile&, std::string_view reason)> report_failure;
};

// "today", "7d" or "30d", exactly.
bool is_known_period(std::string_view period);

// The snapshot object, or the text of the failure ("unknown period {}", or a
// store error's text). `live_rows` is copied into "live" unchanged.
Result<Json> build_snapshot(UsageStore& store, const PricingTable& table, std::string_view period,
                            const Json& live_rows, const Environment& environment = {});

// The message written to standard error for a file that failed.
std::string failure_report(const SourceFile& file, std::string_view reason);

}  // namespace SnapshotCycle

}  // namespace tallyloom
