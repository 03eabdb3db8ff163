#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "countwell/tallyloom-core/core/Accuracy.h"
#include "countwell/tallyloom-core/core/Provider.h"
#include "countwell/tallyloom-core/core/Tool.h"

namespace tallyloom {

// One plan-limit reading; merged into limit_snapshot by
// (source, account, limit_id, window, ts_ms).
struct LimitSnapshot {
    int64_t ts_ms = 0;
    Provider provider = Provider::anthropic;
    Tool tool = Tool::claude_code;
    std::optional<std::string> account;  // none is stored as ''
    std::string limit_id;  // '' for the provider's default limit
    std::string window;
    std::optional<double> used_pct;
    std::optional<int64_t> resets_at;  // Unix seconds
    std::optional<std::string> status;
    std::optional<std::string> plan;
    std::string source;
    Accuracy accuracy = Accuracy::exact;
};

}  // namespace tallyloom
