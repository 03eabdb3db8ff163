#pragma once

// A prepared SQLite statement borrowed from the store's cache. Binding is
// positional (?1 is index 1); the statement is reset and its bindings cleared
// when the borrow ends, so the next user starts clean.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "countwell/tallyloom-core/core/Result.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace tallyloom {

// One bound value: NULL, a 64-bit integer, a double or a text (viewed, so
// the text must outlive the statement's execution).
using SqlValue = std::variant<std::monostate, int64_t, double, std::string_view>;

inline SqlValue sqlText(const std::optional<std::string>& text) {
    return text ? SqlValue(std::string_view(*text)) : SqlValue();
}

class Statement {
public:
    Statement(sqlite3* db, std::shared_ptr<sqlite3_stmt> stmt);
    ~Statement();
    Statement(Statement&& other) noexcept = default;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;

    int parameterCount() const;

    void bindNull(int index);
    void bind(int index, int64_t value);
    void bind(int index, double value);
    void bind(int index, std::string_view text);
    void bind(int index, const std::optional<std::string>& text);
    void bind(int index, const std::optional<int64_t>& value);
    void bind(int index, const SqlValue& value);

    // Binds the values in order to ?1, ?2, ...; an error when their number
    // differs from the statement's parameter count.
    Status bindAll(std::initializer_list<SqlValue> values);

    // Runs one step: true when a row is ready, false when done.
    Result<bool> step();
    // Runs the statement to completion; an error when it returns a row.
    Status run();
    // Rewinds to run again with new bindings.
    void reset();

    // Column access for the current row.
    int columnType(int column) const;  // SQLITE_INTEGER, SQLITE_TEXT, ...
    bool isNull(int column) const;
    int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    std::string_view columnText(int column) const;
    // The column's value of the current row, valid until the next step; read
    // with sqlite3_value_* on this connection's thread (one call per column
    // instead of one per question, for reading many rows).
    sqlite3_value* columnValue(int column) const;

    // Typed reads that check the stored value's storage class: a value of
    // another class is an error naming the column; NULL is none.
    Result<int64_t> requireInt64(int column) const;
    Result<std::string> requireText(int column) const;
    Result<std::optional<int64_t>> optionalInt64(int column) const;
    Result<std::optional<std::string>> optionalText(int column) const;
    // A REAL column, or an INTEGER one read as a real; NULL is none.
    Result<std::optional<double>> optionalReal(int column) const;

    Error lastError() const;

private:
    sqlite3* m_db;
    std::shared_ptr<sqlite3_stmt> m_stmt;
};

}  // namespace tallyloom
