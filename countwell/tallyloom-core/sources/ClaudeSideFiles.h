#pragma once

// Readers of Claude's smaller side files, which carry plan-limit readings:
// the agent-session audit log (JSON Lines, resumed at the checkpoint offset)
// and Claude Desktop's plan-usage history (one JSON document, read whole).
// Both return limit readings and warnings only, and keep no state.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <simdjson.h>

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/ingest/ParserOutput.h"

namespace tallyloom::claude_side_files {

// Readings of one audit log line; returns how many it added to `output`.
size_t read_audit_line(simdjson::dom::element line, ParserOutput& output);

// The audit log from `start`; stops after the line on which the batch
// reaches its item limit.
Result<ParserOutput> read_audit_log(const std::filesystem::path& path, uint64_t start);

// Readings of a plan-usage history document, samples after `nowMs` refused.
void read_plan_history_bytes(std::string_view bytes, int64_t nowMs, ParserOutput& output);

// The whole plan-usage history file.
Result<ParserOutput> read_plan_history(const std::filesystem::path& path);

}  // namespace tallyloom::claude_side_files
