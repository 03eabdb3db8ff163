#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "countwell/tallyloom-core/core/Accuracy.h"
#include "countwell/tallyloom-core/core/Tool.h"

namespace tallyloom {

// One model request as a reader reports it; merged into usage_event by key.
struct UsageEvent {
    std::string key;
    int64_t ts_ms = 0;
    Tool tool = Tool::claude_code;
    std::optional<std::string> client;
    std::string model = "unknown";
    std::optional<std::string> project_path;  // resolved to project_id when written
    std::optional<std::string> session_id;
    uint64_t input = 0;
    uint64_t cache_read = 0;
    uint64_t cache_write = 0;
    uint64_t cache_write_1h = 0;
    uint64_t output = 0;
    uint64_t reasoning = 0;
    uint64_t request_input = 0;
    uint32_t web_search = 0;
    std::optional<std::string> speed;
    std::optional<std::string> service_tier;
    std::optional<std::string> inference_geo;
    Accuracy accuracy = Accuracy::exact;
    std::string source;
    std::optional<std::string> request_id;
    std::optional<std::string> branch;
    std::optional<std::string> agent;
    std::optional<std::string> thread_id;
    std::optional<int64_t> limit_reset;  // Unix seconds
    std::optional<std::string> creator;
};

}  // namespace tallyloom
