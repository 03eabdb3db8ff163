#include "countwell/tallyloom-core/sources/ToolDatabase.h"

#include <sqlite3.h>

#include <utility>

namespace tallyloom {

Result<ToolDatabase> ToolDatabase::open(const std::filesystem::path& path, int flags) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Error error{db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
        sqlite3_close(db);
        return error;
    }
    sqlite3_extended_result_codes(db, 1);
    return ToolDatabase(db);
}

Result<ToolDatabase> ToolDatabase::openReadOnly(const std::filesystem::path& path) {
    return open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
}

Result<ToolDatabase> ToolDatabase::openExisting(const std::filesystem::path& path) {
    return open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
}

ToolDatabase::ToolDatabase(ToolDatabase&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

ToolDatabase& ToolDatabase::operator=(ToolDatabase&& other) noexcept {
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

ToolDatabase::~ToolDatabase() { close(); }

void ToolDatabase::close() {
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

Result<Statement> ToolDatabase::prepare(std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.data(), int(sql.size()), &raw, nullptr);
    if (rc != SQLITE_OK || !raw) {
        Error error{sqlite3_errmsg(m_db)};
        sqlite3_finalize(raw);
        return error;
    }
    return Statement(m_db, std::shared_ptr<sqlite3_stmt>(raw, sqlite3_finalize));
}

Status ToolDatabase::executeBatch(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        Error error{message ? message : sqlite3_errmsg(m_db)};
        sqlite3_free(message);
        return error;
    }
    return {};
}

Result<bool> ToolDatabase::hasTable(std::string_view name) {
    auto stmt = prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!stmt) return stmt.error();
    stmt->bind(1, name);
    auto row = stmt->step();
    if (!row) return row.error();
    return *row;
}

void ToolDatabase::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(m_db, milliseconds); }

}  // namespace tallyloom
