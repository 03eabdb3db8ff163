#pragma once

// Helpers of the store tests: opening a fresh store, raw SQL, table dumps.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "countwell/tallyloom-core/store/UsageStore.h"
#include "tests/countwell/CoreTestSupport.h"

namespace tallyloom::testing {

inline std::unique_ptr<UsageStore> openStore(const std::filesystem::path& path) {
    auto opened = open_usage_store(path);
    if (!opened) ADD_FAILURE() << opened.error().message;
    return opened ? std::move(opened).value() : nullptr;
}

// Runs SQL straight on a connection (fixtures, checks); fails the test on error.
inline void rawExec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }
}

// Every row of the query as "a|b|c" lines (NULL written as <null>).
inline std::string rawRows(sqlite3* db, const std::string& sql) {
    std::string out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        return out;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            if (i) out += '|';
            const auto* text = sqlite3_column_text(stmt, i);
            out += text ? reinterpret_cast<const char*>(text) : "<null>";
        }
        out += '\n';
    }
    sqlite3_finalize(stmt);
    return out;
}

inline int64_t rawInt(sqlite3* db, const std::string& sql) {
    std::string rows = rawRows(db, sql);
    return rows.empty() ? -1 : std::stoll(rows);
}

// The content of every table of the store, for before/after comparisons.
inline std::string dumpStore(sqlite3* db) {
    std::string out;
    for (const char* table : {"project", "usage_event", "limit_snapshot", "tool_call", "setting"})
        out += std::string("== ") + table + "\n" + rawRows(db, std::string("SELECT * FROM ") + table + " ORDER BY 1");
    return out;
}

}  // namespace tallyloom::testing
