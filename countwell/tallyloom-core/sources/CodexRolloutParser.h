#pragma once

// Reads a Codex rollout (one thread's JSON Lines log, plain or .zst) from a
// byte offset into usage events, plan-limit readings and tool calls. Events
// are keyed by the thread at the origin of the fork chain and the running
// token total, so a turn copied into a forked thread's rollout merges with
// the original. A read from the start (a replay) also asks for the rows that
// older key forms (built from line offsets) left behind to be deleted.

#include <cstdint>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/ingest/ParserOutput.h"

namespace tallyloom::codex_rollout {

inline constexpr std::string_view kSource = "codex_rollout";

// One plan-limit window of a rate_limits object.
struct RateWindow {
    int64_t minutes = 0;
    int64_t resets_at = 0;  // Unix seconds, as the log gives it
};

// Of `primary` and `secondary` (in that order), the objects holding numeric
// window_minutes and resets_at; the longest wins, the later one on a tie.
std::optional<RateWindow> longest_window(simdjson::dom::element rateLimits);

// One batch from `start` on; `state` is the checkpoint's JSON (null for a
// fresh start). Fails only when the file cannot be opened or read.
Result<ParserOutput> parse(const std::filesystem::path& path, uint64_t start, const nlohmann::json& state);

}  // namespace tallyloom::codex_rollout
