#include "countwell/tallyloom-core/store/StoreQueries.h"

#include "countwell/tallyloom-core/store/UsageStore.h"

namespace tallyloom::store {

namespace {

constexpr std::string_view kUsageRows =
    "SELECT ts_ms, tool, client, model, project_id, session_id, input, cache_read, cache_write, cache_write_1h, "
    "output, reasoning, request_input, web_search, speed, inference_geo, accuracy, branch, agent, thread_id, owner "
    "FROM usage_event u WHERE ts_ms >= ?1 AND ts_ms < ?2 AND "
    "NOT (u.accuracy = 'captured' AND u.request_id IS NOT NULL AND EXISTS ("
    "SELECT 1 FROM usage_event x WHERE x.request_id = u.request_id AND x.accuracy = 'exact')) "
    "ORDER BY ts_ms";

// Reads the columns in order, stopping at the first storage-class mismatch.
class RowReader {
public:
    explicit RowReader(Statement& s) : m_s(s) {}

    void integer(int64_t& out) {
        if (!m_error) {
            auto v = m_s.requireInt64(m_column);
            if (v) out = *v; else m_error = v.error();
        }
        ++m_column;
    }
    void text(std::string& out) {
        if (!m_error) {
            auto v = m_s.requireText(m_column);
            if (v) out = std::move(v).value(); else m_error = v.error();
        }
        ++m_column;
    }
    void optionalInteger(std::optional<int64_t>& out) {
        if (!m_error) {
            auto v = m_s.optionalInt64(m_column);
            if (v) out = *v; else m_error = v.error();
        }
        ++m_column;
    }
    void optionalText(std::optional<std::string>& out) {
        if (!m_error) {
            auto v = m_s.optionalText(m_column);
            if (v) out = std::move(v).value(); else m_error = v.error();
        }
        ++m_column;
    }
    const std::optional<Error>& error() const { return m_error; }

private:
    Statement& m_s;
    int m_column = 0;
    std::optional<Error> m_error;
};

} // namespace

Result<std::vector<UsageRow>> usage_rows(UsageStore& store, int64_t from_ms, int64_t to_ms) {
    return store.queryRows<UsageRow>(kUsageRows, {from_ms, to_ms}, [](Statement& s) -> Result<UsageRow> {
        UsageRow row;
        RowReader r(s);
        std::string tool, accuracy;
        r.integer(row.ts_ms);
        r.text(tool);
        r.optionalText(row.client);
        r.text(row.model);
        r.optionalInteger(row.project_id);
        r.optionalText(row.session_id);
        r.integer(row.input);
        r.integer(row.cache_read);
        r.integer(row.cache_write);
        r.integer(row.cache_write_1h);
        r.integer(row.output);
        r.integer(row.reasoning);
        r.integer(row.request_input);
        r.integer(row.web_search);
        r.optionalText(row.speed);
        r.optionalText(row.inference_geo);
        r.text(accuracy);
        r.optionalText(row.branch);
        r.optionalText(row.agent);
        r.optionalText(row.thread_id);
        r.optionalText(row.owner);
        if (r.error()) return *r.error();
        row.tool = toolFromString(tool).value_or(Tool::claude_code);
        row.accuracy = accuracyFromString(accuracy);
        return row;
    });
}

Result<std::vector<ProjectRow>> projects(UsageStore& store) {
    return store.queryRows<ProjectRow>(
        "SELECT id, COALESCE(display_path, path), name, hidden FROM project ORDER BY name", {},
        [](Statement& s) -> Result<ProjectRow> {
            ProjectRow row;
            RowReader r(s);
            int64_t hidden = 0;
            r.integer(row.id);
            r.text(row.path);
            r.text(row.name);
            r.integer(hidden);
            if (r.error()) return *r.error();
            row.hidden = hidden != 0;
            return row;
        });
}

Result<int64_t> count_usage_events(UsageStore& store) {
    auto count = store.queryRow<int64_t>("SELECT COUNT(*) FROM usage_event", {},
                                         [](Statement& s) { return s.requireInt64(0); });
    if (!count) return count.error();
    return count->value_or(0);
}

} // namespace tallyloom::store
