#pragma once

// Claude's plan limits, read live: the claude program in its streaming JSON
// mode is sent one "get_usage" control request; the matching control
// response lists the usage windows.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/sources/ToolEnv.h"
#include "countwell/tallyloom-core/store/LimitSnapshot.h"

namespace tallyloom::ClaudeCapture {

inline constexpr std::chrono::milliseconds kReplyDeadline{30000};
inline constexpr std::string_view kRequestId = "tly-usage";
inline constexpr std::string_view kRequestLine =
    "{\"type\":\"control_request\",\"request_id\":\"tly-usage\","
    "\"request\":{\"subtype\":\"get_usage\",\"skip_behaviors\":true}}\n";
inline constexpr std::string_view kNoPlanLimits = "claude_no_plan_limits";
inline constexpr std::string_view kThrottled = "claude_throttled";

// The arguments after the program.
std::vector<std::string> claude_arguments();

// The variables added to the child's environment, in order. CLAUDE_CONFIG_DIR
// only when our own environment sets it and one of its folders exists.
std::vector<std::pair<std::string, std::string>> claude_added_env(const ToolEnv& env);

// The readings of one usage object, or the code kNoPlanLimits / kThrottled.
Result<std::vector<LimitSnapshot>> parse_claude_usage_response(const nlohmann::json& usage, int64_t now);

// Runs the exchange; the error text is the row's message.
Result<std::vector<LimitSnapshot>> capture_claude(const std::filesystem::path& program,
                                                  const std::filesystem::path& working_dir, int64_t now,
                                                  std::chrono::milliseconds reply_deadline = kReplyDeadline);

}  // namespace tallyloom::ClaudeCapture
