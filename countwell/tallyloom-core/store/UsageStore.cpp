#include "countwell/tallyloom-core/store/UsageStore.h"

#include "countwell/tallyloom-core/store/GatheringVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <system_error>

namespace tallyloom {

namespace {

// Batch i brings the schema from user version i to i + 1. Stored files rely
// on these texts: append new batches, never edit old ones.
const char* const kMigrations[] = {
    // 0
    "CREATE TABLE project ("
    " id INTEGER PRIMARY KEY,"
    " path TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL,"
    " hidden INTEGER NOT NULL DEFAULT 0"
    ");"
    " CREATE TABLE usage_event ("
    " key TEXT PRIMARY KEY,"
    " ts_ms INTEGER NOT NULL,"
    " tool TEXT NOT NULL,"
    " client TEXT,"
    " model TEXT NOT NULL,"
    " project_id INTEGER REFERENCES project(id),"
    " session_id TEXT,"
    " input INTEGER NOT NULL DEFAULT 0,"
    " cache_read INTEGER NOT NULL DEFAULT 0,"
    " cache_write INTEGER NOT NULL DEFAULT 0,"
    " cache_write_1h INTEGER NOT NULL DEFAULT 0,"
    " output INTEGER NOT NULL DEFAULT 0,"
    " reasoning INTEGER NOT NULL DEFAULT 0,"
    " request_input INTEGER NOT NULL DEFAULT 0,"
    " web_search INTEGER NOT NULL DEFAULT 0,"
    " speed TEXT,"
    " service_tier TEXT,"
    " inference_geo TEXT,"
    " accuracy TEXT NOT NULL,"
    " source TEXT NOT NULL"
    ");"
    " CREATE INDEX usage_event_ts ON usage_event(ts_ms);"
    " CREATE TABLE limit_snapshot ("
    " id INTEGER PRIMARY KEY,"
    " ts_ms INTEGER NOT NULL,"
    " provider TEXT NOT NULL,"
    " tool TEXT NOT NULL,"
    " account TEXT NOT NULL DEFAULT '',"
    " limit_id TEXT NOT NULL DEFAULT '',"
    " window TEXT NOT NULL,"
    " used_pct REAL,"
    " resets_at INTEGER,"
    " status TEXT,"
    " plan TEXT,"
    " source TEXT NOT NULL,"
    " accuracy TEXT NOT NULL,"
    " UNIQUE(source, account, limit_id, window, ts_ms)"
    ");"
    " CREATE INDEX limit_snapshot_ts ON limit_snapshot(ts_ms);"
    " CREATE TABLE file_checkpoint ("
    " path TEXT PRIMARY KEY,"
    " file_id TEXT NOT NULL,"
    " parser TEXT NOT NULL,"
    " size INTEGER NOT NULL,"
    " mtime_ms INTEGER NOT NULL,"
    " offset INTEGER NOT NULL,"
    " state TEXT,"
    " warnings INTEGER NOT NULL DEFAULT 0,"
    " last_warning TEXT,"
    " updated_ms INTEGER NOT NULL"
    ");"
    " CREATE TABLE setting ("
    " key TEXT PRIMARY KEY,"
    " value TEXT NOT NULL"
    ");",
    // 1
    "ALTER TABLE usage_event ADD COLUMN request_id TEXT;"
    " CREATE INDEX usage_event_req ON usage_event(request_id);"
    " CREATE INDEX usage_event_session ON usage_event(session_id);"
    " DELETE FROM file_checkpoint WHERE parser IN ('claude_code_jsonl', 'cowork_jsonl');",
    // 2
    "ALTER TABLE project ADD COLUMN display_path TEXT;"
    " DELETE FROM file_checkpoint WHERE parser IN ('claude_code_jsonl', 'cowork_jsonl');",
    // 3
    "DELETE FROM file_checkpoint WHERE parser IN ('codex_rollout', 'cowork_jsonl');",
    // 4
    "DELETE FROM file_checkpoint WHERE parser IN ('claude_code_jsonl', 'cowork_jsonl', 'cowork_audit');",
    // 5
    "DELETE FROM file_checkpoint WHERE parser = 'claude_code_jsonl';",
    // 6
    "ALTER TABLE usage_event ADD COLUMN branch TEXT;"
    " ALTER TABLE usage_event ADD COLUMN agent TEXT;"
    " ALTER TABLE usage_event ADD COLUMN thread_id TEXT;"
    " CREATE TABLE tool_call ("
    " key TEXT PRIMARY KEY,"
    " ts_ms INTEGER NOT NULL,"
    " tool TEXT NOT NULL,"
    " session_id TEXT,"
    " project_id INTEGER REFERENCES project(id),"
    " agent TEXT,"
    " name TEXT NOT NULL,"
    " failed INTEGER"
    ");"
    " CREATE INDEX tool_call_ts ON tool_call(ts_ms);"
    " DELETE FROM file_checkpoint WHERE parser IN ('claude_code_jsonl', 'cowork_jsonl', 'codex_rollout');",
    // 7
    "DELETE FROM file_checkpoint WHERE parser IN ('claude_code_jsonl', 'cowork_jsonl', 'codex_rollout');",
    // 8
    "INSERT INTO setting(key, value) VALUES('repair.codex_keys', '1') ON CONFLICT(key) DO UPDATE SET value = '1';"
    " DELETE FROM file_checkpoint WHERE parser = 'codex_rollout';",
    // 9
    "DELETE FROM usage_event WHERE tool = 'codex' AND source = 'codex_rollout' AND key GLOB 'cx:*:t*';"
    " DELETE FROM tool_call WHERE tool = 'codex' AND key GLOB 'cxt:*:i*';"
    " DELETE FROM setting WHERE key = 'repair.codex_keys';"
    " DELETE FROM file_checkpoint WHERE parser = 'codex_rollout';",
    // 10
    "UPDATE usage_event SET web_search = 0 WHERE web_search < 0 OR web_search > 4294967295;",
    // 11
    "ALTER TABLE usage_event ADD COLUMN limit_reset INTEGER;"
    " ALTER TABLE usage_event ADD COLUMN creator TEXT;"
    " ALTER TABLE usage_event ADD COLUMN owner TEXT;"
    " ALTER TABLE limit_snapshot ADD COLUMN owner TEXT;"
    " DELETE FROM file_checkpoint WHERE parser = 'codex_rollout';",
};

static_assert(std::size(kMigrations) == UsageStore::kUserVersion);

std::string quoteSqlString(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

}  // namespace

const std::vector<std::string>& usageStoreMigrations() {
    static const std::vector<std::string> batches(std::begin(kMigrations), std::end(kMigrations));
    return batches;
}

UsageStore::~UsageStore() {
    m_cacheIndex.clear();
    m_cache.clear();
    // A transaction left open (a failed migration batch, an abandoned write)
    // is rolled back by the close.
    sqlite3_close_v2(m_db);
}

Error UsageStore::lastError() const { return Error{sqlite3_errmsg(m_db)}; }

Result<Statement> UsageStore::prepared(std::string_view sql) {
    if (m_faultHook) {
        if (auto fault = m_faultHook(sql)) return Error{*fault};
    }
    if (auto found = m_cacheIndex.find(sql); found != m_cacheIndex.end()) {
        m_cache.splice(m_cache.begin(), m_cache, found->second);
        std::shared_ptr<sqlite3_stmt> stmt = m_cache.front().stmt;
        sqlite3_reset(stmt.get());
        sqlite3_clear_bindings(stmt.get());
        return Statement(m_db, std::move(stmt));
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(m_db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        return lastError();
    }
    if (!raw) return Error{"empty statement"};
    std::shared_ptr<sqlite3_stmt> stmt(raw, [](sqlite3_stmt* s) { sqlite3_finalize(s); });
    m_cache.push_front(CacheEntry{std::string(sql), stmt});
    m_cacheIndex.emplace(m_cache.front().sql, m_cache.begin());
    if (m_cache.size() > kStatementCacheSize) {
        m_cacheIndex.erase(m_cache.back().sql);
        m_cache.pop_back();
    }
    return Statement(m_db, std::move(stmt));
}

void UsageStore::clearStatementCache() {
    m_cacheIndex.clear();
    m_cache.clear();
}

Status UsageStore::execute(std::string_view sql, std::initializer_list<SqlValue> params) {
    auto stmt = prepared(sql);
    if (!stmt) return stmt.error();
    if (auto bound = stmt->bindAll(params); !bound) return bound;
    return stmt->run();
}

Status UsageStore::executeBatch(const std::string& sql) {
    if (m_faultHook) {
        if (auto fault = m_faultHook(sql)) return Error{*fault};
    }
    char* message = nullptr;
    int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        Error error{message ? message : sqlite3_errmsg(m_db)};
        sqlite3_free(message);
        return error;
    }
    return {};
}

Status UsageStore::begin() { return execute("BEGIN DEFERRED"); }
Status UsageStore::commit() { return execute("COMMIT"); }
void UsageStore::rollback() {
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::optional<int64_t> UsageStore::cachedProjectId(const std::string& key) const {
    auto it = m_projectCache.find(key);
    if (it == m_projectCache.end()) return std::nullopt;
    return it->second;
}

void UsageStore::cacheProjectId(std::string key, int64_t id) { m_projectCache.insert_or_assign(std::move(key), id); }

Status UsageStore::deleteUnreferencedProjects() {
    clearStatementCache();
    Status status = execute(
        "DELETE FROM project WHERE id NOT IN (SELECT DISTINCT project_id FROM usage_event WHERE project_id IS NOT "
        "NULL) AND id NOT IN (SELECT DISTINCT project_id FROM tool_call WHERE project_id IS NOT NULL)");
    // Even a failed delete may have removed rows before it stopped; cached ids
    // of removed projects would make every later insert fail its foreign key.
    m_projectCache.clear();
    return status;
}

int64_t UsageStore::userVersion() {
    auto version =
        queryRow<int64_t>("PRAGMA user_version", {}, [](Statement& s) -> Result<int64_t> { return s.columnInt64(0); });
    return version && *version ? **version : 0;
}

Result<int64_t> UsageStore::cacheSize() {
    auto size = queryRow<int64_t>("PRAGMA cache_size", {}, [](Statement& s) { return s.requireInt64(0); });
    if (!size) return size.error();
    if (!*size) return Error{"no cache size"};
    return **size;
}

Status UsageStore::setCacheSize(int64_t size) { return executeBatch("PRAGMA cache_size=" + std::to_string(size)); }

Status UsageStore::migrate() {
    auto stored =
        queryRow<int64_t>("PRAGMA user_version", {}, [](Statement& s) -> Result<int64_t> { return s.requireInt64(0); });
    if (!stored) return stored.error();
    // Compared unsigned: a negative stored version counts as newer than ours.
    const uint64_t version = uint64_t(stored->value_or(0));
    clearStatementCache();
    for (uint64_t i = version; i < uint64_t(kUserVersion); ++i) {
        std::string batch = "BEGIN; ";
        batch += kMigrations[i];
        batch += " PRAGMA user_version = " + std::to_string(i + 1) + "; COMMIT;";
        if (Status status = executeBatch(batch); !status) return status;
    }
    return {};
}

Result<std::unique_ptr<UsageStore>> open_usage_store(const std::filesystem::path& path) {
    // A failure to create the folder shows up as the open's own error.
    if (path.has_parent_path()) {
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    const std::string& text = path.native();
    if (std::memchr(text.data(), '\0', text.size())) return Error{"path contains a NUL byte"};

    // Through the gathering layer, a commit's log frames reach the file in a
    // few large writes instead of two small ones per page.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(text.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                             GatheringVfs::name());
    if (rc != SQLITE_OK) {
        Error error{db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
        sqlite3_close_v2(db);
        return error;
    }
    std::unique_ptr<UsageStore> store(new UsageStore(db));
    sqlite3_busy_timeout(db, 5000);

    const std::pair<const char*, const char*> pragmas[] = {
        {"journal_mode", "WAL"}, {"synchronous", "NORMAL"}, {"foreign_keys", "ON"}};
    for (const auto& [name, value] : pragmas) {
        std::string sql = std::string("PRAGMA ") + name + "=" + quoteSqlString(value);
        auto stmt = store->prepared(sql);
        if (!stmt) return stmt.error();
        // journal_mode answers with the mode in force; read and ignore rows.
        while (true) {
            auto stepped = stmt->step();
            if (!stepped) return stepped.error();
            if (!*stepped) break;
        }
    }
    // Every batch of every file commits on its own, and the random keys of
    // the indexes make each commit write some 500 pages all over the file.
    // Checkpoint the log every 100,000 pages (about 400 MB) rather than every
    // 10,000, so that a page rewritten by many commits is copied into the
    // database once per checkpoint and both files are synced rarely: on a
    // 1 GB backlog this takes the cold ingest from about 16.5 s to 12.5 s on
    // one core. After a checkpoint the log file is cut back to 64 MB, so a
    // long-running process does not keep the largest log it ever had.
    // Neither setting changes the file format or what a commit promises.
    for (const char* sql : {"PRAGMA wal_autocheckpoint=100000", "PRAGMA journal_size_limit=67108864"}) {
        auto stmt = store->prepared(sql);
        if (!stmt) continue;
        while (true) {
            auto stepped = stmt->step();
            if (!stepped || !*stepped) break;
        }
    }
    if (Status migrated = store->migrate(); !migrated) return migrated.error();
    return store;
}

}  // namespace tallyloom
