#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "countwell/tallyloom-core/core/Tool.h"

namespace tallyloom {

// One tool invocation inside a session; merged into tool_call by key.
struct ToolCall {
    std::string key;
    int64_t ts_ms = 0;
    Tool tool = Tool::claude_code;
    std::optional<std::string> session_id;
    std::optional<std::string> project_path;  // resolved to project_id when written
    std::optional<std::string> agent;
    std::string name;
    std::optional<bool> failed;  // none while the outcome is unknown
};

}  // namespace tallyloom
