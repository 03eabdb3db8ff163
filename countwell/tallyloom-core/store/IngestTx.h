#pragma once

// One write transaction on the usage store: the keyed, idempotent merges of
// a batch of reader output. Dropping an IngestTx without commit rolls it back.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/ingest/ParserOutput.h"
#include "countwell/tallyloom-core/store/LimitSnapshot.h"
#include "countwell/tallyloom-core/store/Statement.h"

namespace tallyloom {

class UsageStore;

class IngestTx {
public:
    // Counts above this refuse an event.
    static constexpr uint64_t kMaxCount = 1000000000000ULL;
    // Reset times (Unix seconds) are stored only below this (year 3000).
    static constexpr int64_t kResetSecondsBound = 32503680001LL;

    static Result<IngestTx> begin(UsageStore& store);
    ~IngestTx();
    IngestTx(IngestTx&& other) noexcept;
    IngestTx& operator=(IngestTx&&) = delete;
    IngestTx(const IngestTx&) = delete;

    // Deletes, legacy duplicate checks, events, limit readings, tool calls,
    // tool-result updates, in that order; the first store error stops it.
    // Legacy checks may move an event's time and repeats of a key are folded
    // into its first occurrence, so the batch's events are changed.
    Status apply_batch(ParserOutput& batch);

    // The id of the project row for `path`, inserting it when new.
    Result<int64_t> resolve_project_id(std::string_view path);

    // Commits; on success the projects resolved here join the store's cache.
    Status commit();

    UsageStore& store() { return *m_store; }

private:
    explicit IngestTx(UsageStore& store) : m_store(&store) {}

    static bool refused(const UsageEvent& event);
    // The project of another event of the same session, for events without a path.
    Result<std::optional<int64_t>> sessionProjectId(const UsageEvent& event);
    Status upsertEvent(Statement& stmt, const UsageEvent& event, std::optional<int64_t> projectId);
    Status applyEvents(std::vector<UsageEvent>& events);
    // Upserts one call with `failed` in place of the call's own outcome;
    // true when it was written (not refused for its time).
    Result<bool> applyToolCall(Statement& stmt, const ToolCall& call, const std::optional<bool>& failed);
    Status applyToolCallsAndResults(const std::vector<ToolCall>& calls, const std::vector<ToolResultUpdate>& results);
    Status applyLegacyCheck(const LegacyDuplicateCheck& check, std::vector<UsageEvent>& events);

    UsageStore* m_store;
    std::unordered_map<std::string, int64_t> m_localProjects;
    bool m_open = true;
};

namespace store {

// Inserts plan-limit readings inside the caller's transaction, refusing
// impossible ones (future or pre-1970 times, windows beyond 366 days,
// percentages outside 0...1000).
Status insert_limit_snapshots(IngestTx& tx, const std::vector<LimitSnapshot>& readings);

}  // namespace store

}  // namespace tallyloom
