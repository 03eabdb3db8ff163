#pragma once

// The read side of the usage store used by the analytics and the cycle.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "countwell/tallyloom-core/core/Accuracy.h"
#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/core/Tool.h"

namespace tallyloom {

class UsageStore;

// One usage event as the analytics see it.
struct UsageRow {
    int64_t ts_ms = 0;
    Tool tool = Tool::claude_code;
    std::optional<std::string> client;
    std::string model;
    std::optional<int64_t> project_id;
    std::optional<std::string> session_id;
    int64_t input = 0;
    int64_t cache_read = 0;
    int64_t cache_write = 0;
    int64_t cache_write_1h = 0;
    int64_t output = 0;
    int64_t reasoning = 0;
    int64_t request_input = 0;
    int64_t web_search = 0;
    std::optional<std::string> speed;
    std::optional<std::string> inference_geo;
    Accuracy accuracy = Accuracy::estimated;
    std::optional<std::string> branch;
    std::optional<std::string> agent;
    std::optional<std::string> thread_id;
    std::optional<std::string> owner;
};

struct ProjectRow {
    int64_t id = 0;
    std::string path;  // the display path when set, else the key path
    std::string name;
    bool hidden = false;
};

namespace store {

// Events with from_ms <= ts_ms < to_ms in ascending time, without the
// captured events that an exact event of the same request id supersedes.
Result<std::vector<UsageRow>> usage_rows(UsageStore& store, int64_t from_ms, int64_t to_ms);

// The rows of usage_rows, in the same order, handed to `visit` one at a time
// through one reused UsageRow that holds only what the analytics read:
// ts_ms, tool, model, project_id, the counts but reasoning, speed,
// inference_geo and accuracy (the other fields stay empty). Nothing is
// collected, so a window of any size costs no memory. A row with a value of
// the wrong storage class in any column of a UsageRow, read or not, ends the
// reading with an error, as in usage_rows; the rows visited before it have
// been seen by then.
Status for_each_analytics_row(UsageStore& store, int64_t from_ms, int64_t to_ms,
                              const std::function<void(const UsageRow&)>& visit);

// Every project, ordered by name.
Result<std::vector<ProjectRow>> projects(UsageStore& store);

Result<int64_t> count_usage_events(UsageStore& store);

}  // namespace store

}  // namespace tallyloom
