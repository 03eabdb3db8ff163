#include "countwell/tallyloom-core/store/StoreQueries.h"

#include <sqlite3.h>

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

// The same rows in the same order, with the columns the analytics read
// first; the others of a UsageRow follow only to have their storage class
// checked, as usage_rows checks them.
constexpr std::string_view kAnalyticsRows =
    "SELECT ts_ms, tool, model, project_id, input, cache_read, cache_write, cache_write_1h, output, request_input, "
    "web_search, speed, inference_geo, accuracy, client, session_id, reasoning, branch, agent, thread_id, owner "
    "FROM usage_event u WHERE ts_ms >= ?1 AND ts_ms < ?2 AND "
    "NOT (u.accuracy = 'captured' AND u.request_id IS NOT NULL AND EXISTS ("
    "SELECT 1 FROM usage_event x WHERE x.request_id = u.request_id AND x.accuracy = 'exact')) "
    "ORDER BY ts_ms";

// Reads the columns of the current row in order, straight into the fields;
// the first value of the wrong storage class ends the reading with an error.
class RowReader {
public:
    explicit RowReader(Statement& s) : m_s(s) {}

    void integer(int64_t& out) {
        if (ok(SQLITE_INTEGER, false)) out = sqlite3_value_int64(m_value);
        ++m_column;
    }
    void text(std::string& out) {
        if (ok(SQLITE_TEXT, false)) out.assign(currentText());
        ++m_column;
    }
    // A view valid until the statement moves to the next row.
    void textView(std::string_view& out) {
        if (ok(SQLITE_TEXT, false)) out = currentText();
        ++m_column;
    }
    void optionalInteger(std::optional<int64_t>& out) {
        if (ok(SQLITE_INTEGER, true) && m_type != SQLITE_NULL) out = sqlite3_value_int64(m_value);
        ++m_column;
    }
    void optionalText(std::optional<std::string>& out) {
        if (ok(SQLITE_TEXT, true) && m_type != SQLITE_NULL) out.emplace(currentText());
        ++m_column;
    }
    // For a row object reused across rows: keeps the text's buffer for the
    // next row and leaves `out` empty for NULL.
    void reusedText(std::string& out) {
        if (ok(SQLITE_TEXT, false)) out.assign(currentText());
        ++m_column;
    }
    void reusedOptionalInteger(std::optional<int64_t>& out) {
        out.reset();
        optionalInteger(out);
    }
    void reusedOptionalText(std::optional<std::string>& out) {
        if (ok(SQLITE_TEXT, true) && m_type != SQLITE_NULL) {
            if (out)
                out->assign(currentText());
            else
                out.emplace(currentText());
        } else {
            out.reset();
        }
        ++m_column;
    }
    // Checks the storage class of a column without reading its value.
    void checkInteger() {
        ok(SQLITE_INTEGER, false);
        ++m_column;
    }
    void checkOptionalText() {
        ok(SQLITE_TEXT, true);
        ++m_column;
    }
    const std::optional<Error>& error() const { return m_error; }

private:
    bool ok(int expected, bool nullable) {
        if (m_error) return false;
        m_value = m_s.columnValue(m_column);
        m_type = sqlite3_value_type(m_value);
        if (m_type == expected || (nullable && m_type == SQLITE_NULL)) return true;
        auto typed = expected == SQLITE_INTEGER ? Result<bool>(m_s.requireInt64(m_column).error())
                                                : Result<bool>(m_s.requireText(m_column).error());
        m_error = typed.error();
        return false;
    }
    std::string_view currentText() const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(m_value));
        if (!text) return {};
        return {text, size_t(sqlite3_value_bytes(m_value))};
    }

    Statement& m_s;
    int m_column = 0;
    int m_type = 0;
    sqlite3_value* m_value = nullptr;
    std::optional<Error> m_error;
};

}  // namespace

Result<std::vector<UsageRow>> usage_rows(UsageStore& store, int64_t from_ms, int64_t to_ms) {
    auto stmt = store.prepared(kUsageRows);
    if (!stmt) return stmt.error();
    stmt->bind(1, from_ms);
    stmt->bind(2, to_ms);
    std::vector<UsageRow> rows;
    while (true) {
        auto stepped = stmt->step();
        if (!stepped) return stepped.error();
        if (!*stepped) break;
        // Filled in place: a window holds some hundred thousand rows.
        UsageRow& row = rows.emplace_back();
        RowReader r(*stmt);
        std::string_view tool, accuracy;
        r.integer(row.ts_ms);
        r.textView(tool);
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
        r.textView(accuracy);
        r.optionalText(row.branch);
        r.optionalText(row.agent);
        r.optionalText(row.thread_id);
        r.optionalText(row.owner);
        if (r.error()) return *r.error();
        row.tool = toolFromString(tool).value_or(Tool::claude_code);
        row.accuracy = accuracyFromString(accuracy);
    }
    return rows;
}

Status for_each_analytics_row(UsageStore& store, int64_t from_ms, int64_t to_ms,
                              const std::function<void(const UsageRow&)>& visit) {
    auto stmt = store.prepared(kAnalyticsRows);
    if (!stmt) return stmt.error();
    stmt->bind(1, from_ms);
    stmt->bind(2, to_ms);
    // One row object for the whole window: its texts keep their buffers, so
    // a row costs no allocation once the common texts have been seen.
    UsageRow row;
    while (true) {
        auto stepped = stmt->step();
        if (!stepped) return stepped.error();
        if (!*stepped) break;
        RowReader r(*stmt);
        std::string_view tool, accuracy;
        r.integer(row.ts_ms);
        r.textView(tool);
        r.reusedText(row.model);
        r.reusedOptionalInteger(row.project_id);
        r.integer(row.input);
        r.integer(row.cache_read);
        r.integer(row.cache_write);
        r.integer(row.cache_write_1h);
        r.integer(row.output);
        r.integer(row.request_input);
        r.integer(row.web_search);
        r.reusedOptionalText(row.speed);
        r.reusedOptionalText(row.inference_geo);
        r.textView(accuracy);
        r.checkOptionalText();  // client
        r.checkOptionalText();  // session_id
        r.checkInteger();  // reasoning
        r.checkOptionalText();  // branch
        r.checkOptionalText();  // agent
        r.checkOptionalText();  // thread_id
        r.checkOptionalText();  // owner
        if (r.error()) return *r.error();
        row.tool = toolFromString(tool).value_or(Tool::claude_code);
        row.accuracy = accuracyFromString(accuracy);
        visit(row);
    }
    return {};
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
    auto count =
        store.queryRow<int64_t>("SELECT COUNT(*) FROM usage_event", {}, [](Statement& s) { return s.requireInt64(0); });
    if (!count) return count.error();
    return count->value_or(0);
}

}  // namespace tallyloom::store
