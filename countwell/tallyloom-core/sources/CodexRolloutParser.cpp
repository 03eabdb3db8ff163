#include "countwell/tallyloom-core/sources/CodexRolloutParser.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "countwell/tallyloom-core/core/JsonAccess.h"
#include "countwell/tallyloom-core/core/LimitWindow.h"
#include "countwell/tallyloom-core/core/Saturating.h"
#include "countwell/tallyloom-core/core/ShortHash.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/ingest/LogLines.h"
#include "countwell/tallyloom-core/sources/CodexRolloutState.h"
#include "countwell/tallyloom-core/core/Utf8.h"

namespace tallyloom::codex_rollout {

namespace {

using simdjson::dom::element;

// A line belongs to another thread's stretch until a line comes more than this long after the last one.
constexpr int64_t kStretchGapMs = 999;
// Fewer lines than this without any `type` are not reported as an unknown format.
constexpr uint64_t kFormatCheckLines = 20;

std::optional<std::string> ownedText(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return std::string(*text);
}

// A text member, none when missing or empty.
std::optional<std::string> nonEmptyText(element value, std::string_view key) {
    auto text = json_str(value, key);
    if (!text || text->empty()) return std::nullopt;
    return std::string(*text);
}

std::string decimal(uint64_t value) { return std::to_string(value); }

// The sub-agent name of a session_meta source, or none when it names none.
std::optional<std::string> subagentName(element payload) {
    auto source = json_member(payload, "source");
    if (!source || !source->is_object()) return std::nullopt;
    auto subagent = json_member(*source, "subagent");
    if (!subagent) return std::nullopt;

    std::string name;
    std::string_view text;
    if (subagent->get_string().get(text) == simdjson::SUCCESS) {
        name = text;
    } else if (subagent->is_object()) {
        if (auto other = json_str(*subagent, "other")) {
            name = *other;
        } else if (auto spawn = json_member(*subagent, "thread_spawn")) {
            auto role = json_str(*spawn, "agent_role");
            name = role ? std::string(*role) : std::string("thread_spawn");
        } else {
            simdjson::dom::object object = subagent->get_object().value_unsafe();
            auto first = object.begin();
            if (first != object.end()) name = first.key();
        }
    }
    std::string trimmed(Utf8::trim(name));
    return trimmed.empty() ? std::string("subagent") : trimmed;
}

// The five counts of a usage object, in key order, joined by "-".
struct TokenSet {
    uint64_t input = 0;
    uint64_t cached = 0;
    uint64_t cacheWrite = 0;
    uint64_t output = 0;
    uint64_t reasoning = 0;

    static TokenSet from(element usage) {
        return {json_u64(usage, "input_tokens"), json_u64(usage, "cached_input_tokens"),
                json_u64(usage, "cache_write_input_tokens"), json_u64(usage, "output_tokens"),
                json_u64(usage, "reasoning_output_tokens")};
    }

    std::string text() const {
        return decimal(input) + "-" + decimal(cached) + "-" + decimal(cacheWrite) + "-" + decimal(output) + "-" +
               decimal(reasoning);
    }
};

uint64_t minusFloor0(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

// Name and outcome of a completed item, or none for item types that are no tool call.
struct ToolOutcome {
    std::string name;
    std::optional<bool> failed;
};

std::optional<ToolOutcome> toolOutcome(element item) {
    auto type = json_str(item, "type");
    if (!type) return std::nullopt;
    auto status = json_str(item, "status");
    auto statusIs = [&status](std::string_view value) { return status && *status == value; };

    if (*type == "FileChange") return ToolOutcome{"apply_patch", statusIs("declined") || statusIs("failed")};
    if (*type == "CommandExecution") {
        auto exitCode = json_i64(item, "exit_code");
        return ToolOutcome{"shell", statusIs("failed") || (exitCode && *exitCode != 0)};
    }
    if (*type == "McpToolCall") {
        auto server = json_str(item, "server");
        auto tool = json_str(item, "tool");
        std::string name =
            "mcp__" + std::string(server ? *server : "unknown") + "__" + std::string(tool ? *tool : "unknown");
        bool isError = false;
        if (auto result = json_member(item, "result"); result && result->is_object())
            isError = json_is_true(*result, "isError");
        return ToolOutcome{std::move(name), isError || statusIs("failed")};
    }
    if (*type == "WebSearch") return ToolOutcome{"web_search", std::nullopt};
    if (*type == "ImageView") return ToolOutcome{"view_image", std::nullopt};
    if (*type == "Extension") {
        auto kind = json_str(item, "kind");
        if (!kind) return ToolOutcome{"extension", std::nullopt};
        std::string name(*kind);
        std::replace(name.begin(), name.end(), '.', '_');
        return ToolOutcome{std::move(name), std::nullopt};
    }
    return std::nullopt;
}

// One call of parse(): the state, the output and the per-line values.
class RolloutReader {
public:
    RolloutReader(const std::filesystem::path& path, State state, bool replay)
        : m_path(path), m_state(std::move(state)), m_replay(replay) {}

    // Handles one parsed line; false once the batch is full.
    bool line(element record, uint64_t offset) {
        auto type = json_str(record, "type");
        if (!type) return true;

        m_offset = offset;
        auto payload = json_member(record, "payload");
        m_payload = payload ? *payload : emptyObject();
        m_ts.reset();
        if (auto stamp = json_str(record, "timestamp")) m_ts = TimeSupport::parse_timestamp_ms(*stamp);

        if (m_ts && m_state.last_line_ms && Saturating::sub(*m_ts, *m_state.last_line_ms) > kStretchGapMs &&
            m_state.thread_differs(m_path)) {
            m_state.owner.reset();
            m_state.marked = false;
        }

        if (*type == "session_meta")
            sessionMeta();
        else if (*type == "turn_context")
            turnContext();
        else if (*type == "event_msg")
            eventMessage();

        if (m_ts) m_state.last_line_ms = m_ts;
        ++m_typedLines;
        return m_out.countedItems() < ParserOutput::kBatchItemLimit;
    }

    ParserOutput& output() { return m_out; }
    State& state() { return m_state; }
    uint64_t typedLines() const { return m_typedLines; }

private:
    element emptyObject() {
        if (!m_emptyLoaded) {
            m_empty = m_emptyParser.parse(std::string_view("{}")).value_unsafe();
            m_emptyLoaded = true;
        }
        return m_empty;
    }

    std::string legacy() const { return m_state.legacy.value_or(std::string()); }

    void sessionMeta() {
        auto idView = json_str(m_payload, "id");
        if (!idView) return;
        std::string id(*idView);

        Thread thread;
        thread.cwd = nonEmptyText(m_payload, "cwd");
        thread.originator = nonEmptyText(m_payload, "originator");
        thread.parent = nonEmptyText(m_payload, "parent_thread_id");
        thread.root = nonEmptyText(m_payload, "session_id");
        thread.forked_from = nonEmptyText(m_payload, "forked_from_id");
        if (auto git = json_member(m_payload, "git")) {
            if (auto branch = json_str(*git, "branch")) {
                std::string_view trimmed = Utf8::trim(*branch);
                if (!trimmed.empty()) thread.branch = std::string(trimmed);
            }
        }
        thread.agent = subagentName(m_payload);

        // A thread that named no origin, followed by another thread's
        // session_meta, was forked from that thread.
        std::optional<std::string> unsourced = std::move(m_state.unsourced);
        m_state.unsourced.reset();
        if (unsourced && *unsourced != id) {
            if (auto it = m_state.threads.find(*unsourced); it != m_state.threads.end()) it->second.forked_from = id;
        }
        if (!thread.agent && !thread.forked_from) m_state.unsourced = id;
        m_state.threads.emplace(id, std::move(thread));

        if (!m_state.own) {
            m_state.own = id;
            auto creator = json_str(m_payload, "creator_account_id");
            m_state.vouch =
                creator && !creator->empty() ? std::optional<std::string>(short_hash(*creator)) : std::nullopt;
            std::optional<int64_t> started;
            if (auto stamp = json_str(m_payload, "timestamp")) started = TimeSupport::parse_timestamp_ms(*stamp);
            m_state.started_ms = started ? started : m_ts;
        }
        m_state.owner = id;
        m_state.marked = false;
        m_state.legacy = id;
    }

    void turnContext() {
        if (auto model = json_str(m_payload, "model")) m_state.model = std::string(*model);
        if (auto cwd = json_str(m_payload, "cwd")) m_state.threads[m_state.current_id(m_path)].cwd = std::string(*cwd);
    }

    void eventMessage() {
        auto kind = json_str(m_payload, "type");
        if (!kind) return;
        if (*kind == "thread_settings_applied")
            threadSettingsApplied();
        else if (*kind == "item_completed")
            itemCompleted();
        else if (*kind == "token_count")
            tokenCount();
    }

    void threadSettingsApplied() {
        if (auto thread = json_str(m_payload, "thread_id")) m_state.adopt_thread(*thread, m_path);
        if (!m_state.model) {
            if (auto settings = json_member(m_payload, "thread_settings"))
                if (auto model = json_str(*settings, "model")) m_state.model = std::string(*model);
        }
    }

    void itemCompleted() {
        if (m_replay) m_out.delete_tool_call_keys.push_back("cxt:" + legacy() + ":" + decimal(m_offset));
        if (auto thread = json_str(m_payload, "thread_id")) m_state.adopt_thread(*thread, m_path);

        std::optional<int64_t> t = m_ts;
        if (auto completed = json_i64(m_payload, "completed_at_ms"); completed && *completed > 0) t = completed;
        auto item = json_member(m_payload, "item");
        if (!item || !t) return;

        auto outcome = toolOutcome(*item);
        if (!outcome) return;
        ThreadContext ctx = m_state.context(m_path);
        ToolCall call;
        if (auto itemId = json_str(*item, "id"))
            call.key = "cxt:i" + std::string(*itemId);
        else
            call.key = "cxt:" + ctx.key_id + ":o" + decimal(m_offset);
        call.ts_ms = *t;
        call.tool = Tool::codex;
        call.session_id = ctx.session_id;
        call.project_path = ctx.cwd;
        call.agent = ctx.agent;
        call.name = std::move(outcome->name);
        call.failed = outcome->failed;
        m_out.tool_calls.push_back(std::move(call));
    }

    void tokenCount() {
        if (m_replay) m_out.delete_event_keys.push_back("cx:" + legacy() + ":" + decimal(m_offset));

        // The window whose reset identifies the account, for attribution.
        std::optional<RateWindow> window;
        auto rateLimits = json_member(m_payload, "rate_limits");
        if (rateLimits && rateLimits->is_object()) {
            auto limitId = json_str(*rateLimits, "limit_id");
            if (!limitId || *limitId == "codex") window = longest_window(*rateLimits);
        }

        bool differs = m_state.thread_differs(m_path);
        if (m_ts && m_state.vouch && !differs) vouchTest(window);

        auto info = json_member(m_payload, "info");
        if (m_ts && info && !info->is_null()) usageEvent(*info, window, differs);

        if (m_ts && rateLimits && !rateLimits->is_null()) {
            if (differs) {
                if (m_replay) m_out.delete_limits.push_back({std::string(kSource), *m_ts});
            } else {
                limitReadings(*rateLimits);
            }
        }
    }

    void vouchTest(const std::optional<RateWindow>& window) {
        if (!m_state.asked) {
            m_state.asked = true;
            if (!m_state.started_ms || Saturating::sub(*m_ts, *m_state.started_ms) > State::kVouchWindowMs) {
                m_state.vouch.reset();
                return;
            }
        }
        if (!window) return;
        if (!m_state.vouch_reset)
            m_state.vouch_reset = window->resets_at;
        else if (Saturating::sub(window->resets_at, *m_state.vouch_reset) > State::kVouchResetDrift ||
                 Saturating::sub(*m_state.vouch_reset, window->resets_at) > State::kVouchResetDrift)
            m_state.vouch.reset();
    }

    void usageEvent(element info, const std::optional<RateWindow>& window, bool differs) {
        std::optional<std::string> total;
        if (auto totalUsage = json_member(info, "total_token_usage"); totalUsage && totalUsage->is_object())
            total = TokenSet::from(*totalUsage).text();
        if (total && total == m_state.last_total) return;

        auto lastUsage = json_member(info, "last_token_usage");
        if (!lastUsage) return;
        m_state.last_total = total;

        TokenSet last = TokenSet::from(*lastUsage);
        if (last.input == 0 && last.output == 0) return;

        ThreadContext ctx = m_state.context(m_path);
        UsageEvent event;
        event.key = total ? "cx:" + m_state.key_thread(ctx.key_id) + ":t" + *total
                          : "cx:" + ctx.key_id + ":o" + decimal(m_offset);
        event.ts_ms = *m_ts;
        event.tool = Tool::codex;
        event.client = ctx.originator;
        event.model = m_state.model.value_or("unknown");
        event.project_path = ctx.cwd;
        event.session_id = ctx.session_id;
        event.input = minusFloor0(minusFloor0(last.input, last.cached), last.cacheWrite);
        event.cache_read = last.cached;
        event.cache_write = last.cacheWrite;
        event.cache_write_1h = 0;
        event.output = last.output;
        event.reasoning = std::min(last.reasoning, last.output);
        event.request_input = last.input;
        event.web_search = 0;
        event.accuracy = Accuracy::exact;
        event.source = std::string(kSource);
        event.branch = ctx.branch;
        event.agent = ctx.agent;
        if (ctx.agent) event.thread_id = ctx.key_id;
        if (window) event.limit_reset = window->resets_at;
        if (differs)
            m_out.legacy_checks.push_back({m_out.events.size(), legacy()});
        else
            event.creator = m_state.creator_for(*m_ts, window.has_value());
        m_out.events.push_back(std::move(event));
    }

    void limitReadings(element rateLimits) {
        auto limitId = json_str(rateLimits, "limit_id");
        auto plan = json_str(rateLimits, "plan_type");
        auto reached = json_str(rateLimits, "rate_limit_reached_type");
        for (const char* name : {"primary", "secondary"}) {
            auto window = json_member(rateLimits, name);
            if (!window || !window->is_object()) continue;
            auto minutes = json_i64(*window, "window_minutes");
            if (!minutes) continue;
            auto id = LimitWindow::window_id(*minutes);
            if (!id) continue;
            LimitSnapshot reading;
            reading.ts_ms = *m_ts;
            reading.provider = Provider::openai;
            reading.tool = Tool::codex;
            reading.limit_id = limitId ? std::string(*limitId) : std::string("codex");
            reading.window = std::move(*id);
            reading.used_pct = json_f64(*window, "used_percent");
            reading.resets_at = json_i64(*window, "resets_at");
            if (reached) reading.status = "reached:" + std::string(*reached);
            reading.plan = ownedText(plan);
            reading.source = std::string(kSource);
            reading.accuracy = Accuracy::exact;
            m_out.limits.push_back(std::move(reading));
        }
    }

    const std::filesystem::path& m_path;
    State m_state;
    bool m_replay;
    ParserOutput m_out;
    uint64_t m_typedLines = 0;

    // The line being handled.
    uint64_t m_offset = 0;
    element m_payload;
    std::optional<int64_t> m_ts;

    simdjson::dom::parser m_emptyParser;
    element m_empty;
    bool m_emptyLoaded = false;
};

}  // namespace

std::optional<RateWindow> longest_window(element rateLimits) {
    std::optional<RateWindow> best;
    for (const char* name : {"primary", "secondary"}) {
        auto window = json_member(rateLimits, name);
        if (!window || !window->is_object()) continue;
        auto minutes = json_i64(*window, "window_minutes");
        auto resets = json_i64(*window, "resets_at");
        if (!minutes || !resets) continue;
        if (!best || *minutes >= best->minutes) best = RateWindow{*minutes, *resets};
    }
    return best;
}

Result<ParserOutput> parse(const std::filesystem::path& path, uint64_t start, const nlohmann::json& stateJson) {
    State state = State::from_json(stateJson);
    if (!state.legacy) {
        state.legacy = name_session_id(path);
        if (!state.legacy) state.legacy = file_label(path);
    }

    auto lines = open_log_lines(path, start);
    if (!lines) return lines.error();

    bool replay = start == 0 || state.replaying;
    RolloutReader reader(path, std::move(state), replay);
    ParserOutput& out = reader.output();

    uint64_t linesRead = 0;
    bool batchFull = false;
    LogItem item;
    while ((*lines)->next(item)) {
        ++linesRead;
        if (!item.valid) {
            out.warn("invalid JSON at byte " + decimal(item.start_offset));
            continue;
        }
        if (!reader.line(item.value, item.start_offset)) {
            batchFull = true;
            break;
        }
    }

    reader.state().replaying = replay && batchFull;
    if (reader.typedLines() == 0 && linesRead >= kFormatCheckLines)
        out.warn("unrecognised format: no line has a `type` field");
    out.new_state = nlohmann::json(reader.state().to_json());

    auto end = (*lines)->finish();
    if (!end) return end.error();
    out.end_offset = *end;
    return std::move(out);
}

}  // namespace tallyloom::codex_rollout
