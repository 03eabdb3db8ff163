#pragma once

// The one SQLite connection to usage.db, with its prepared-statement cache
// and its project cache. Opened once per process by open_usage_store, which
// also brings an older file up to the current schema.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "countwell/tallyloom-core/core/Result.h"
#include "countwell/tallyloom-core/store/Statement.h"

namespace tallyloom {

class UsageStore {
public:
    static constexpr int64_t kUserVersion = 12;
    static constexpr size_t kStatementCacheSize = 16;

    ~UsageStore();
    UsageStore(const UsageStore&) = delete;
    UsageStore& operator=(const UsageStore&) = delete;

    // A prepared statement from the cache (prepared and cached on first use).
    Result<Statement> prepared(std::string_view sql);
    // Empties the statement cache; borrowed statements stay valid.
    void clearStatementCache();

    // One statement with positional parameters ?1, ?2, ...; an error when the
    // number of values differs from the statement's, or when it returns rows.
    Status execute(std::string_view sql, std::initializer_list<SqlValue> params = {});
    // Several statements separated by semicolons, no parameters.
    Status executeBatch(const std::string& sql);

    // The first row mapped by `map` (Statement -> Result<T>), or none.
    template <typename T, typename Map>
    Result<std::optional<T>> queryRow(std::string_view sql, std::initializer_list<SqlValue> params, Map map);
    // Every row mapped by `map`, in order; the first mapping error fails all.
    template <typename T, typename Map>
    Result<std::vector<T>> queryRows(std::string_view sql, std::initializer_list<SqlValue> params, Map map);

    // Transactions: "BEGIN DEFERRED" ... "COMMIT", or "ROLLBACK" when abandoned.
    Status begin();
    Status commit();
    void rollback();

    // Project key -> id for projects whose rows are committed.
    std::optional<int64_t> cachedProjectId(const std::string& key) const;
    void cacheProjectId(std::string key, int64_t id);

    // Deletes the projects that no usage event and no tool call refers to,
    // and forgets every cached project id so that none of them is reused.
    Status deleteUnreferencedProjects();

    int64_t userVersion();

    // The page cache's size as PRAGMA cache_size gives it (negative: KiB),
    // and setting it; a smaller size gives the pages beyond it back.
    Result<int64_t> cacheSize();
    Status setCacheSize(int64_t size);

    // Test seam: called with the SQL text before each statement runs; a
    // returned text makes that statement fail with it.
    using FaultHook = std::function<std::optional<std::string>(std::string_view sql)>;
    void setFaultHookForTesting(FaultHook hook) { m_faultHook = std::move(hook); }

    sqlite3* handle() const { return m_db; }

private:
    friend Result<std::unique_ptr<UsageStore>> open_usage_store(const std::filesystem::path& path);
    explicit UsageStore(sqlite3* db) : m_db(db) {}

    Status migrate();
    Error lastError() const;

    struct CacheEntry {
        std::string sql;
        std::shared_ptr<sqlite3_stmt> stmt;
    };

    sqlite3* m_db = nullptr;
    std::list<CacheEntry> m_cache;  // most recently used first
    std::unordered_map<std::string_view, std::list<CacheEntry>::iterator> m_cacheIndex;
    std::unordered_map<std::string, int64_t> m_projectCache;
    FaultHook m_faultHook;
};

// Opens (creating folder and file when missing) and migrates the store at `path`.
Result<std::unique_ptr<UsageStore>> open_usage_store(const std::filesystem::path& path);

// The migration batches, index i bringing user version i to i + 1.
const std::vector<std::string>& usageStoreMigrations();

template <typename T, typename Map>
Result<std::optional<T>> UsageStore::queryRow(std::string_view sql, std::initializer_list<SqlValue> params, Map map) {
    auto stmt = prepared(sql);
    if (!stmt) return stmt.error();
    if (auto bound = stmt->bindAll(params); !bound) return bound.error();
    auto stepped = stmt->step();
    if (!stepped) return stepped.error();
    if (!*stepped) return std::optional<T>();
    Result<T> mapped = map(*stmt);
    if (!mapped) return mapped.error();
    return std::optional<T>(std::move(mapped).value());
}

template <typename T, typename Map>
Result<std::vector<T>> UsageStore::queryRows(std::string_view sql, std::initializer_list<SqlValue> params, Map map) {
    auto stmt = prepared(sql);
    if (!stmt) return stmt.error();
    if (auto bound = stmt->bindAll(params); !bound) return bound.error();
    std::vector<T> rows;
    while (true) {
        auto stepped = stmt->step();
        if (!stepped) return stepped.error();
        if (!*stepped) break;
        Result<T> mapped = map(*stmt);
        if (!mapped) return mapped.error();
        rows.push_back(std::move(mapped).value());
    }
    return rows;
}

}  // namespace tallyloom
