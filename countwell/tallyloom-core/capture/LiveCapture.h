#pragma once

// Live capture: before each cycle, for every tool named by --live, decide
// whether a reading is due (one attempt per interval and tool, failed ones
// included, remembered in the store's setting table), run the tool's program,
// store its plan-limit readings and describe the outcome in one live row.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "countwell/tallyloom-core/capture/AgyCapture.h"
#include "countwell/tallyloom-core/capture/ClaudeCapture.h"
#include "countwell/tallyloom-core/capture/CodexCapture.h"
#include "countwell/tallyloom-core/core/Provider.h"
#include "countwell/tallyloom-core/core/Tool.h"

namespace tallyloom {

class UsageStore;

// One object of the snapshot's "live" list; members in output order.
using LiveRow = nlohmann::ordered_json;

struct LiveTool {
    std::string_view id;  // as --live names it
    std::string_view program;  // the program's file name
    Tool tool;
    Provider provider;
    std::string_view source;
};

inline constexpr LiveTool kLiveTools[] = {
    {"claude", "claude", Tool::claude_code, Provider::anthropic, "claude_code_usage"},
    {"codex", "codex", Tool::codex, Provider::openai, "codex_app_server"},
    {"antigravity", "agy", Tool::antigravity, Provider::google, "antigravity_cli_usage"},
};

// What tests replace; the defaults are what countwell runs with.
struct LiveCaptureOptions {
    // The program of a live tool id; default: CliFinder::find_tool_cli with
    // the process's ToolEnv.
    std::function<std::optional<std::filesystem::path>(std::string_view tool)> find_program;
    std::chrono::milliseconds claude_deadline = ClaudeCapture::kReplyDeadline;
    std::chrono::milliseconds codex_deadline = CodexCapture::kReplyDeadline;
    std::chrono::milliseconds agy_deadline = AgyCapture::kOutputDeadline;
};

namespace LiveCapture {

// max(live_minutes, 5) minutes in milliseconds, saturating.
int64_t interval_ms(int64_t live_minutes);

// The folder beside the store file holding each tool's working folder; for a
// store path without a parent (empty, or the root) the same folder inside
// the per-user temporary base (none when that cannot be had).
std::optional<std::filesystem::path> live_folder(const std::filesystem::path& db_path);

// "korvid.live.<tool>.last_ms"
std::string throttle_key(std::string_view tool);

// The stored time of the last attempt; 0 when missing, unreadable or not a
// whole decimal number.
int64_t read_throttle(UsageStore& store, std::string_view tool);

// Whether a capture is due at `now` after an attempt at `last` (0: never).
bool capture_due(int64_t last, int64_t now, int64_t interval);

// One live row per tool id, in order. Never fails as a whole; an empty list
// touches nothing.
std::vector<LiveRow> capture_live_limits(UsageStore& store, const std::filesystem::path& db_path,
                                         const std::vector<std::string>& tools, int64_t live_minutes,
                                         const LiveCaptureOptions& options = {});

}  // namespace LiveCapture

}  // namespace tallyloom
