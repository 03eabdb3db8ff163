#pragma once

// Reads a Claude Code session log (or a Claude Desktop agent-mode log) from a
// byte offset into rows for the usage store: one usage event per model
// response and per advisor model inside it, one tool call per tool
// invocation, an outcome per tool result, and a plan-limit reading per
// record that reports one. It never de-duplicates: repeated lines of one
// response give events of the same key, which the store's merge folds.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/ingest/ParserOutput.h"

namespace tallyloom::claude_code {

struct ParserContext {
    std::string source;  // "claude_code_jsonl" or "cowork_jsonl"
    std::optional<std::string> fixed_client;  // "cowork" for agent-mode logs
};

// Six saturating token counts of one usage object.
struct UsageCounters {
    uint64_t input = 0;
    uint64_t cache_read = 0;
    uint64_t cache_write = 0;
    uint64_t cache_write_1h = 0;
    uint64_t output = 0;
    uint64_t reasoning = 0;

    void add(const UsageCounters& other, bool withReasoning = true);
    // input + cache_read + cache_write, saturating.
    uint64_t requestSize() const;
};

struct AdvisorGroup {
    std::string model;
    UsageCounters counters;
    uint64_t largest_request = 0;
};

struct SidechainAgent {
    std::optional<std::string> agent;
    std::optional<std::string> agent_id;
};

UsageCounters usage_counters(simdjson::dom::element usage);
SidechainAgent sidechain_agent(simdjson::dom::element record);
// The runs of ASCII digits of a version text ("2.1.30" gives 2, 1, 30).
std::vector<uint64_t> version_numbers(std::string_view version);
// The folder under "projects" that holds the log, when there is one.
std::optional<std::string> project_folder_name(const std::filesystem::path& path);
// The ancestor of `cwd` (itself included) whose mangled form matches the
// project folder name, else `cwd` unchanged.
std::string infer_root_cwd(std::string_view cwd, const std::optional<std::string>& folderName);

std::optional<ToolResultUpdate> parse_claude_tool_result(simdjson::dom::element item);

// Reads the log at `path` from `start` with the state of the previous batch
// (null or not an object: a fresh start). The output holds at most about
// ParserOutput::kBatchItemLimit rows; its end offset is where to resume.
Result<ParserOutput> parse(const std::filesystem::path& path, uint64_t start, const nlohmann::json& state,
                           const ParserContext& context);

}  // namespace tallyloom::claude_code
