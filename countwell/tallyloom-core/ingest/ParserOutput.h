#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "countwell/tallyloom-core/store/LimitSnapshot.h"
#include "countwell/tallyloom-core/store/ToolCall.h"
#include "countwell/tallyloom-core/store/ToolResultUpdate.h"
#include "countwell/tallyloom-core/store/UsageEvent.h"

namespace tallyloom {

// A warning list keeps the first 99 texts and the most recent one, and counts all.
struct WarningList {
    static constexpr size_t kMaxKept = 100;

    std::vector<std::string> texts;
    uint64_t count = 0;

    void warn(std::string text) {
        ++count;
        keep(texts, std::move(text));
    }

    // Adds a text to a kept list without counting it.
    static void keep(std::vector<std::string>& list, std::string text) {
        if (list.size() < kMaxKept)
            list.push_back(std::move(text));
        else
            list.back() = std::move(text);
    }
};

struct LegacyDuplicateCheck {
    size_t event_index = 0;
    std::string legacy_id;
};

struct LimitDelete {
    std::string source;
    int64_t ts_ms = 0;
};

// What one reader call returns for one batch.
struct ParserOutput {
    // Batches end after the line on which the counted lists reach this many items.
    static constexpr size_t kBatchItemLimit = 10000;

    std::vector<UsageEvent> events;
    std::vector<LimitSnapshot> limits;
    std::vector<ToolCall> tool_calls;
    std::vector<ToolResultUpdate> tool_results;
    std::vector<std::string> warnings;  // at most 100 texts, see warn()
    std::vector<std::string> delete_event_keys;
    std::vector<std::string> delete_tool_call_keys;
    std::vector<LimitDelete> delete_limits;
    std::vector<LegacyDuplicateCheck> legacy_checks;
    nlohmann::json new_state;  // null when the reader keeps none
    uint64_t warning_count = 0;
    uint64_t end_offset = 0;

    void warn(std::string text) {
        ++warning_count;
        WarningList::keep(warnings, std::move(text));
    }

    // Total length of the seven counted lists (what the batch limit measures).
    size_t countedItems() const {
        return events.size() + limits.size() + tool_calls.size() + tool_results.size() + delete_event_keys.size() +
               delete_tool_call_keys.size() + delete_limits.size();
    }

    // Rows handed in, refused or not: what the driver adds to its item total.
    size_t rowItems() const { return events.size() + limits.size() + tool_calls.size() + tool_results.size(); }
};

}  // namespace tallyloom
