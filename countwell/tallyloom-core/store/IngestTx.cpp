#include "countwell/tallyloom-core/store/IngestTx.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "countwell/tallyloom-core/core/LimitWindow.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/store/ProjectKey.h"
#include "countwell/tallyloom-core/store/UsageStore.h"

namespace tallyloom {

namespace {

constexpr std::string_view kDeleteEvent = "DELETE FROM usage_event WHERE key = ?1";
constexpr std::string_view kDeleteToolCall = "DELETE FROM tool_call WHERE key = ?1";
constexpr std::string_view kDeleteLimit = "DELETE FROM limit_snapshot WHERE source = ?1 AND ts_ms = ?2";
constexpr std::string_view kLegacyTwins =
    "SELECT key, ts_ms FROM usage_event WHERE key >= ?1 AND key < ?2 AND input = ?3 AND cache_read = ?4\n"
    "                   AND cache_write = ?5 AND output = ?6 AND reasoning = ?7";
constexpr std::string_view kSessionProject =
    "SELECT project_id FROM usage_event WHERE session_id = ?1 AND project_id IS NOT NULL LIMIT 1";
constexpr std::string_view kUpsertEvent =
    "INSERT INTO usage_event(key, ts_ms, tool, client, model, project_id, session_id, input, cache_read, "
    "cache_write,\n"
    "    cache_write_1h, output, reasoning, request_input, web_search, speed, service_tier, inference_geo, accuracy, "
    "source,\n"
    "    request_id, branch, agent, thread_id, limit_reset, creator)\n"
    "                 VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,?"
    "24,?25,?26)\n"
    "                 ON CONFLICT(key) DO UPDATE SET\n"
    "    ts_ms = MIN(ts_ms, excluded.ts_ms),\n"
    "    model = CASE WHEN model = 'unknown' THEN excluded.model ELSE model END,\n"
    "    input = MAX(input, excluded.input),\n"
    "    cache_read = MAX(cache_read, excluded.cache_read),\n"
    "    cache_write = MAX(cache_write, excluded.cache_write),\n"
    "    cache_write_1h = MAX(cache_write_1h, excluded.cache_write_1h),\n"
    "    output = MAX(output, excluded.output),\n"
    "    reasoning = MAX(reasoning, excluded.reasoning),\n"
    "    request_input = MAX(request_input, excluded.request_input),\n"
    "    web_search = MAX(web_search, excluded.web_search),\n"
    "    speed = COALESCE(excluded.speed, speed),\n"
    "    service_tier = COALESCE(excluded.service_tier, service_tier),\n"
    "    inference_geo = COALESCE(excluded.inference_geo, inference_geo),\n"
    "    project_id = COALESCE(excluded.project_id, project_id),\n"
    "    request_id = COALESCE(request_id, excluded.request_id),\n"
    "    accuracy = CASE WHEN excluded.accuracy = 'exact' THEN 'exact' ELSE accuracy END,\n"
    "    branch = COALESCE(branch, excluded.branch),\n"
    "    agent = COALESCE(agent, excluded.agent),\n"
    "    session_id = CASE WHEN thread_id IS NULL AND excluded.thread_id IS NOT NULL THEN excluded.session_id ELSE "
    "session_id END,\n"
    "    thread_id = COALESCE(thread_id, excluded.thread_id),\n"
    "    limit_reset = COALESCE(limit_reset, excluded.limit_reset),\n"
    "    creator = COALESCE(creator, excluded.creator)";
constexpr std::string_view kUpsertLimit =
    "INSERT INTO limit_snapshot(ts_ms, provider, tool, account, limit_id, window, used_pct, resets_at, status,\n"
    "                 plan, source, accuracy)\n"
    "             VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)\n"
    "             ON CONFLICT(source, account, limit_id, window, ts_ms) DO UPDATE SET\n"
    "                 used_pct = COALESCE(used_pct, excluded.used_pct),\n"
    "                 resets_at = COALESCE(resets_at, excluded.resets_at)";
constexpr std::string_view kUpsertToolCall =
    "INSERT INTO tool_call(key, ts_ms, tool, session_id, project_id, agent, name, failed)\n"
    "                 VALUES(?1,?2,?3,?4,?5,?6,?7,?8)\n"
    "                 ON CONFLICT(key) DO UPDATE SET\n"
    "                     ts_ms = MIN(ts_ms, excluded.ts_ms),\n"
    "                     project_id = COALESCE(excluded.project_id, project_id),\n"
    "                     agent = COALESCE(agent, excluded.agent),\n"
    "                     failed = COALESCE(excluded.failed, failed)";
constexpr std::string_view kUpdateToolResult = "UPDATE tool_call SET failed = ?2 WHERE key = ?1";
constexpr std::string_view kInsertProject =
    "INSERT INTO project(path, name, display_path) VALUES(?1, ?2, ?3)\n"
    "             ON CONFLICT(path) DO UPDATE SET display_path = COALESCE(display_path, excluded.display_path)";
constexpr std::string_view kSelectProject = "SELECT id FROM project WHERE path = ?1";

std::optional<int64_t> storedResetSeconds(const std::optional<int64_t>& seconds) {
    if (seconds && *seconds >= 0 && *seconds < IngestTx::kResetSecondsBound) return seconds;
    return std::nullopt;
}

// Counts are at most 10^12 once accepted, so they fit SQLite's signed integers.
int64_t count(uint64_t value) { return int64_t(value); }

bool allAsciiDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

Result<IngestTx> IngestTx::begin(UsageStore& store) {
    if (Status status = store.begin(); !status) return status.error();
    return IngestTx(store);
}

IngestTx::IngestTx(IngestTx&& other) noexcept
    : m_store(other.m_store), m_localProjects(std::move(other.m_localProjects)), m_open(other.m_open) {
    other.m_open = false;
}

IngestTx::~IngestTx() {
    if (m_open) m_store->rollback();
}

Status IngestTx::commit() {
    m_open = false;
    if (Status status = m_store->commit(); !status) {
        m_store->rollback();
        m_localProjects.clear();
        return status;
    }
    for (auto& [key, id] : m_localProjects) m_store->cacheProjectId(key, id);
    m_localProjects.clear();
    return {};
}

Result<int64_t> IngestTx::resolve_project_id(std::string_view path) {
    std::string key = ProjectKey::project_key(path);
    if (auto cached = m_store->cachedProjectId(key)) return *cached;
    if (auto local = m_localProjects.find(key); local != m_localProjects.end()) return local->second;
    std::string name = ProjectKey::project_name(path);
    if (Status inserted = m_store->execute(kInsertProject, {key, name, path}); !inserted) return inserted.error();
    auto id = m_store->queryRow<int64_t>(kSelectProject, {key}, [](Statement& s) { return s.requireInt64(0); });
    if (!id) return id.error();
    if (!*id) return Error{"project row missing after insert"};
    m_localProjects.emplace(std::move(key), **id);
    return **id;
}

Status IngestTx::applyLegacyCheck(const LegacyDuplicateCheck& check, std::vector<UsageEvent>& events) {
    if (check.event_index >= events.size()) return {};
    UsageEvent& event = events[check.event_index];
    const std::string lower = "cx:" + check.legacy_id + ":";
    const std::string upper = "cx:" + check.legacy_id + ";";
    struct Twin {
        std::string key;
        int64_t ts_ms;
    };
    auto twins = m_store->queryRows<Twin>(kLegacyTwins,
                                          {lower, upper, count(event.input), count(event.cache_read),
                                           count(event.cache_write), count(event.output), count(event.reasoning)},
                                          [](Statement& s) -> Result<Twin> {
                                              auto key = s.requireText(0);
                                              if (!key) return key.error();
                                              auto ts = s.requireInt64(1);
                                              if (!ts) return ts.error();
                                              return Twin{std::move(key).value(), *ts};
                                          });
    if (!twins) return twins.error();
    std::optional<int64_t> earliest;
    for (const Twin& twin : *twins) {
        if (!allAsciiDigits(std::string_view(twin.key).substr(lower.size()))) continue;
        if (Status deleted = m_store->execute(kDeleteEvent, {twin.key}); !deleted) return deleted;
        earliest = earliest ? std::min(*earliest, twin.ts_ms) : twin.ts_ms;
    }
    if (earliest) event.ts_ms = std::min(event.ts_ms, *earliest);
    return {};
}

bool IngestTx::refused(const UsageEvent& event) {
    for (uint64_t value : {event.input, event.cache_read, event.cache_write, event.cache_write_1h, event.output,
                           event.reasoning, event.request_input, uint64_t(event.web_search)})
        if (value > kMaxCount) return true;
    return event.ts_ms < 0 || event.ts_ms > TimeSupport::now_ms();
}

Result<std::optional<int64_t>> IngestTx::sessionProjectId(const UsageEvent& event) {
    if (event.session_id) {
        auto found = m_store->queryRow<std::optional<int64_t>>(kSessionProject, {*event.session_id},
                                                               [](Statement& s) { return s.optionalInt64(0); });
        if (!found) return found.error();
        if (*found) return **found;
    }
    return std::optional<int64_t>();
}

Status IngestTx::upsertEvent(Statement& s, const UsageEvent& event, std::optional<int64_t> projectId) {
    s.reset();
    s.bind(1, std::string_view(event.key));
    s.bind(2, event.ts_ms);
    s.bind(3, toString(event.tool));
    s.bind(4, event.client);
    s.bind(5, std::string_view(event.model));
    s.bind(6, projectId);
    s.bind(7, event.session_id);
    s.bind(8, count(event.input));
    s.bind(9, count(event.cache_read));
    s.bind(10, count(event.cache_write));
    s.bind(11, count(event.cache_write_1h));
    s.bind(12, count(event.output));
    s.bind(13, count(event.reasoning));
    s.bind(14, count(event.request_input));
    s.bind(15, int64_t(event.web_search));
    s.bind(16, event.speed);
    s.bind(17, event.service_tier);
    s.bind(18, event.inference_geo);
    s.bind(19, toString(event.accuracy));
    s.bind(20, std::string_view(event.source));
    s.bind(21, event.request_id);
    s.bind(22, event.branch);
    s.bind(23, event.agent);
    s.bind(24, event.thread_id);
    s.bind(25, storedResetSeconds(event.limit_reset));
    s.bind(26, event.creator);
    return s.run();
}

namespace {

// What the upsert's conflict clause does to a stored row `row` when `next`
// arrives, column by column; folding repeats of a key in memory with it and
// writing the result once leaves the same row as writing each repeat.
void mergeRepeat(UsageEvent& row, std::optional<int64_t>& rowProject, const UsageEvent& next,
                 const std::optional<int64_t>& nextProject) {
    row.ts_ms = std::min(row.ts_ms, next.ts_ms);
    if (row.model == "unknown") row.model = next.model;
    row.input = std::max(row.input, next.input);
    row.cache_read = std::max(row.cache_read, next.cache_read);
    row.cache_write = std::max(row.cache_write, next.cache_write);
    row.cache_write_1h = std::max(row.cache_write_1h, next.cache_write_1h);
    row.output = std::max(row.output, next.output);
    row.reasoning = std::max(row.reasoning, next.reasoning);
    row.request_input = std::max(row.request_input, next.request_input);
    row.web_search = std::max(row.web_search, next.web_search);
    if (next.speed) row.speed = next.speed;
    if (next.service_tier) row.service_tier = next.service_tier;
    if (next.inference_geo) row.inference_geo = next.inference_geo;
    if (nextProject) rowProject = nextProject;
    if (!row.request_id) row.request_id = next.request_id;
    if (next.accuracy == Accuracy::exact) row.accuracy = Accuracy::exact;
    if (!row.branch) row.branch = next.branch;
    if (!row.agent) row.agent = next.agent;
    // The session rule reads the thread id the row had before this reading.
    if (!row.thread_id && next.thread_id) row.session_id = next.session_id;
    if (!row.thread_id) row.thread_id = next.thread_id;
    const auto nextReset = storedResetSeconds(next.limit_reset);
    if (!storedResetSeconds(row.limit_reset)) row.limit_reset = nextReset;
    if (!row.creator) row.creator = next.creator;
}

}  // namespace

Status IngestTx::applyEvents(std::vector<UsageEvent>& events) {
    if (events.empty()) return {};
    // Resolve every accepted event's project in list order (projects get
    // their ids in the same order as one upsert per event would give them).
    std::vector<std::optional<int64_t>> projects(events.size());
    std::vector<bool> accepted(events.size(), false);
    bool needsSessionLookup = false;
    for (size_t i = 0; i < events.size(); ++i) {
        const UsageEvent& event = events[i];
        if (refused(event)) continue;
        accepted[i] = true;
        if (event.project_path && !event.project_path->empty()) {
            auto id = resolve_project_id(*event.project_path);
            if (!id) return id.error();
            projects[i] = *id;
        } else if (event.session_id) {
            needsSessionLookup = true;
        }
    }

    auto stmt = m_store->prepared(kUpsertEvent);
    if (!stmt) return stmt.error();

    if (needsSessionLookup) {
        // The session lookup reads rows written earlier in this batch: write
        // one event at a time, in order.
        for (size_t i = 0; i < events.size(); ++i) {
            if (!accepted[i]) continue;
            std::optional<int64_t> projectId = projects[i];
            const bool hasPath = events[i].project_path && !events[i].project_path->empty();
            if (!hasPath) {
                auto found = sessionProjectId(events[i]);
                if (!found) return found.error();
                projectId = *found;
            }
            if (Status st = upsertEvent(*stmt, events[i], projectId); !st) return st;
        }
        return {};
    }

    // Logs repeat a response on several lines: fold the repeats of a key
    // into its first occurrence and write each key once.
    std::unordered_map<std::string_view, size_t> firstOfKey;
    firstOfKey.reserve(events.size());
    std::vector<size_t> order;
    order.reserve(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        if (!accepted[i]) continue;
        auto [it, inserted] = firstOfKey.try_emplace(events[i].key, i);
        if (inserted) {
            order.push_back(i);
        } else {
            UsageEvent& row = events[it->second];
            mergeRepeat(row, projects[it->second], events[i], projects[i]);
        }
    }
    for (size_t i : order)
        if (Status st = upsertEvent(*stmt, events[i], projects[i]); !st) return st;
    return {};
}

Result<bool> IngestTx::applyToolCall(Statement& s, const ToolCall& call, const std::optional<bool>& failed) {
    if (call.ts_ms < 0 || call.ts_ms > TimeSupport::now_ms()) return false;
    std::optional<int64_t> projectId;
    if (call.project_path && !call.project_path->empty()) {
        auto id = resolve_project_id(*call.project_path);
        if (!id) return id.error();
        projectId = *id;
    }
    s.reset();
    s.bind(1, std::string_view(call.key));
    s.bind(2, call.ts_ms);
    s.bind(3, toString(call.tool));
    s.bind(4, call.session_id);
    s.bind(5, projectId);
    s.bind(6, call.agent);
    s.bind(7, std::string_view(call.name));
    if (failed)
        s.bind(8, int64_t(*failed ? 1 : 0));
    else
        s.bindNull(8);
    if (Status st = s.run(); !st) return st.error();
    return true;
}

Status IngestTx::applyToolCallsAndResults(const std::vector<ToolCall>& calls,
                                          const std::vector<ToolResultUpdate>& results) {
    // A result sets `failed` of its call's row after all calls are written,
    // the last result of a key winning. When the last call of that key in
    // this batch is written, its upsert ends with failed = COALESCE(that
    // call's value, stored value): giving it the last result's value leaves
    // the same row as the updates would, and saves one statement per result
    // (about one per call in session logs). Results of other keys, and keys
    // whose last call is refused for its time, are still updated.
    std::unordered_map<std::string_view, bool> lastResult;
    lastResult.reserve(results.size());
    for (const ToolResultUpdate& update : results) lastResult.insert_or_assign(update.key, update.failed);
    std::unordered_map<std::string_view, size_t> lastCall;
    if (!lastResult.empty()) {
        lastCall.reserve(calls.size());
        for (size_t i = 0; i < calls.size(); ++i)
            if (lastResult.count(calls[i].key)) lastCall.insert_or_assign(calls[i].key, i);
    }

    std::unordered_set<std::string_view> settled;
    if (!calls.empty()) {
        auto stmt = m_store->prepared(kUpsertToolCall);
        if (!stmt) return stmt.error();
        for (size_t i = 0; i < calls.size(); ++i) {
            const ToolCall& call = calls[i];
            std::optional<bool> failed = call.failed;
            auto last = lastCall.find(call.key);
            const bool carriesResult = last != lastCall.end() && last->second == i;
            if (carriesResult) failed = lastResult.at(call.key);
            auto written = applyToolCall(*stmt, call, failed);
            if (!written) return written.error();
            if (carriesResult && *written) settled.insert(call.key);
        }
    }
    if (settled.size() < lastResult.size()) {
        auto stmt = m_store->prepared(kUpdateToolResult);
        if (!stmt) return stmt.error();
        for (const ToolResultUpdate& update : results) {
            if (settled.count(update.key)) continue;
            stmt->reset();
            stmt->bind(1, std::string_view(update.key));
            stmt->bind(2, int64_t(update.failed ? 1 : 0));
            if (Status st = stmt->run(); !st) return st;
        }
    }
    return {};
}

Status IngestTx::apply_batch(ParserOutput& batch) {
    for (const std::string& key : batch.delete_event_keys)
        if (Status st = m_store->execute(kDeleteEvent, {key}); !st) return st;
    for (const std::string& key : batch.delete_tool_call_keys)
        if (Status st = m_store->execute(kDeleteToolCall, {key}); !st) return st;
    for (const LimitDelete& limit : batch.delete_limits)
        if (Status st = m_store->execute(kDeleteLimit, {limit.source, limit.ts_ms}); !st) return st;
    for (const LegacyDuplicateCheck& check : batch.legacy_checks)
        if (Status st = applyLegacyCheck(check, batch.events); !st) return st;
    if (Status st = applyEvents(batch.events); !st) return st;
    if (Status st = store::insert_limit_snapshots(*this, batch.limits); !st) return st;
    if (Status st = applyToolCallsAndResults(batch.tool_calls, batch.tool_results); !st) return st;
    return {};
}

namespace store {

Status insert_limit_snapshots(IngestTx& tx, const std::vector<LimitSnapshot>& readings) {
    const int64_t now = TimeSupport::now_ms();
    for (const LimitSnapshot& reading : readings) {
        if (reading.ts_ms < 0 || reading.ts_ms > now) continue;
        if (auto minutes = LimitWindow::minutes_suffix_value(reading.window);
            minutes && (*minutes < 1 || *minutes > LimitWindow::kMaxWindowMinutes))
            continue;
        if (reading.used_pct &&
            (std::isnan(*reading.used_pct) || *reading.used_pct < 0.0 || *reading.used_pct > 1000.0))
            continue;
        auto stmt = tx.store().prepared(kUpsertLimit);
        if (!stmt) return stmt.error();
        Statement& s = *stmt;
        s.bind(1, reading.ts_ms);
        s.bind(2, toString(reading.provider));
        s.bind(3, toString(reading.tool));
        s.bind(4, reading.account ? std::string_view(*reading.account) : std::string_view(""));
        s.bind(5, std::string_view(reading.limit_id));
        s.bind(6, std::string_view(reading.window));
        if (reading.used_pct)
            s.bind(7, *reading.used_pct);
        else
            s.bindNull(7);
        s.bind(8, storedResetSeconds(reading.resets_at));
        s.bind(9, reading.status);
        s.bind(10, reading.plan);
        s.bind(11, std::string_view(reading.source));
        s.bind(12, toString(reading.accuracy));
        if (Status st = s.run(); !st) return st;
    }
    return {};
}

}  // namespace store

}  // namespace tallyloom
