#include "countwell/tallyloom-core/store/Statement.h"

#include <sqlite3.h>

namespace tallyloom {

Statement::Statement(sqlite3* db, std::shared_ptr<sqlite3_stmt> stmt) : m_db(db), m_stmt(std::move(stmt)) {}

Statement::~Statement() {
    if (m_stmt) reset();
}

int Statement::parameterCount() const { return sqlite3_bind_parameter_count(m_stmt.get()); }

void Statement::bindNull(int index) { sqlite3_bind_null(m_stmt.get(), index); }
void Statement::bind(int index, int64_t value) { sqlite3_bind_int64(m_stmt.get(), index, value); }
void Statement::bind(int index, double value) { sqlite3_bind_double(m_stmt.get(), index, value); }
void Statement::bind(int index, std::string_view text) {
    sqlite3_bind_text64(m_stmt.get(), index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}
void Statement::bind(int index, const std::optional<std::string>& text) {
    if (text)
        bind(index, std::string_view(*text));
    else
        bindNull(index);
}
void Statement::bind(int index, const std::optional<int64_t>& value) {
    if (value)
        bind(index, *value);
    else
        bindNull(index);
}
void Statement::bind(int index, const SqlValue& value) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                bindNull(index);
            else
                bind(index, v);
        },
        value);
}

Status Statement::bindAll(std::initializer_list<SqlValue> values) {
    if (int(values.size()) != parameterCount())
        return Error{"statement expects " + std::to_string(parameterCount()) + " parameters, got " +
                     std::to_string(values.size())};
    int index = 1;
    for (const SqlValue& value : values) bind(index++, value);
    return {};
}

Result<bool> Statement::step() {
    int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return lastError();
}

Status Statement::run() {
    auto stepped = step();
    if (!stepped) return stepped.error();
    if (*stepped) return Error{"statement returned rows where none were expected"};
    return {};
}

void Statement::reset() {
    sqlite3_reset(m_stmt.get());
    sqlite3_clear_bindings(m_stmt.get());
}

int Statement::columnType(int column) const { return sqlite3_column_type(m_stmt.get(), column); }
bool Statement::isNull(int column) const { return columnType(column) == SQLITE_NULL; }
int64_t Statement::columnInt64(int column) const { return sqlite3_column_int64(m_stmt.get(), column); }
double Statement::columnDouble(int column) const { return sqlite3_column_double(m_stmt.get(), column); }
std::string_view Statement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), column));
    if (!text) return {};
    return {text, size_t(sqlite3_column_bytes(m_stmt.get(), column))};
}

sqlite3_value* Statement::columnValue(int column) const { return sqlite3_column_value(m_stmt.get(), column); }

namespace {

const char* typeName(int type) {
    switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
    }
}

Error typeError(sqlite3_stmt* stmt, int column, int type) {
    const char* name = sqlite3_column_name(stmt, column);
    return Error{std::string("Invalid column type ") + typeName(type) + " at index: " + std::to_string(column) +
                 ", name: " + (name ? name : "")};
}

}  // namespace

Result<int64_t> Statement::requireInt64(int column) const {
    int type = columnType(column);
    if (type != SQLITE_INTEGER) return typeError(m_stmt.get(), column, type);
    return columnInt64(column);
}

Result<std::string> Statement::requireText(int column) const {
    int type = columnType(column);
    if (type != SQLITE_TEXT) return typeError(m_stmt.get(), column, type);
    return std::string(columnText(column));
}

Result<std::optional<int64_t>> Statement::optionalInt64(int column) const {
    int type = columnType(column);
    if (type == SQLITE_NULL) return std::optional<int64_t>();
    if (type != SQLITE_INTEGER) return typeError(m_stmt.get(), column, type);
    return std::optional<int64_t>(columnInt64(column));
}

Result<std::optional<double>> Statement::optionalReal(int column) const {
    int type = columnType(column);
    if (type == SQLITE_NULL) return std::optional<double>();
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return typeError(m_stmt.get(), column, type);
    return std::optional<double>(columnDouble(column));
}

Result<std::optional<std::string>> Statement::optionalText(int column) const {
    int type = columnType(column);
    if (type == SQLITE_NULL) return std::optional<std::string>();
    if (type != SQLITE_TEXT) return typeError(m_stmt.get(), column, type);
    return std::optional<std::string>(std::string(columnText(column)));
}

Error Statement::lastError() const { return Error{sqlite3_errmsg(m_db)}; }

}  // namespace tallyloom
