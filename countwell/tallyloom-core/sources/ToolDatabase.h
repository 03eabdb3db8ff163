#pragma once

// A short-lived SQLite connection to another tool's database (OpenCode's
// store, a copy of an Antigravity conversation). Statements are prepared per
// use and bind their values; the connection closes when the object goes.

#include <filesystem>
#include <memory>
#include <string_view>

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/store/Statement.h"

struct sqlite3;

namespace tallyloom {

class ToolDatabase {
public:
    // Read-only, without mutex: the other tool owns the file.
    static Result<ToolDatabase> openReadOnly(const std::filesystem::path& path);
    // Read-write without creating: for a private copy of a database.
    static Result<ToolDatabase> openExisting(const std::filesystem::path& path);

    ToolDatabase(ToolDatabase&& other) noexcept;
    ToolDatabase& operator=(ToolDatabase&& other) noexcept;
    ToolDatabase(const ToolDatabase&) = delete;
    ToolDatabase& operator=(const ToolDatabase&) = delete;
    ~ToolDatabase();

    Result<Statement> prepare(std::string_view sql);
    // Statements separated by semicolons, without parameters.
    Status executeBatch(const char* sql);
    // Whether sqlite_master lists a table of that name.
    Result<bool> hasTable(std::string_view name);
    void setBusyTimeout(int milliseconds);

    sqlite3* handle() const { return m_db; }

private:
    explicit ToolDatabase(sqlite3* db) : m_db(db) {}
    static Result<ToolDatabase> open(const std::filesystem::path& path, int flags);
    void close();

    sqlite3* m_db = nullptr;
};

}  // namespace tallyloom
