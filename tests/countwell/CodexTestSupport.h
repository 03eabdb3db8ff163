#pragma once

// Helpers of the Codex, attribution and limit tests: a fresh store in a
// temporary folder and bound inserts of the rows those parts read.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>

#include "countwell/tallyloom-core/store/UsageStore.h"
#include "tests/countwell/CoreTestSupport.h"
#include "tests/countwell/StoreTestSupport.h"

namespace tallyloom::codextest {

using Text = std::optional<std::string>;

class StoreFixture {
public:
    StoreFixture() {
        auto opened = open_usage_store(m_dir / "usage.db");
        if (!opened) throw std::runtime_error(opened.error().message);
        m_store = std::move(opened).value();
    }
    UsageStore& store() { return *m_store; }
    sqlite3* db() { return m_store->handle(); }
    const std::filesystem::path& dir() const { return m_dir.path(); }

private:
    testing::TempDir m_dir;
    std::unique_ptr<UsageStore> m_store;
};

struct EventFixture {
    std::string key{};
    int64_t ts = 0;
    std::string tool = "codex";
    std::string model = "gpt-5";
    Text session{};
    Text thread{};
    std::optional<int64_t> limitReset{};
    Text creator{};
    Text owner{};
};

inline void insertEvent(UsageStore& store, const EventFixture& e) {
    Status s = store.execute(
        "INSERT INTO usage_event(key, ts_ms, tool, model, session_id, thread_id, limit_reset, creator, owner, input, "
        "output, accuracy, source) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 10, 5, 'exact', 'test')",
        {std::string_view(e.key), e.ts, std::string_view(e.tool), std::string_view(e.model), sqlText(e.session),
         sqlText(e.thread), e.limitReset ? SqlValue(*e.limitReset) : SqlValue(), sqlText(e.creator), sqlText(e.owner)});
    ASSERT_TRUE(s.ok()) << s.error().message;
}

struct ReadingFixture {
    int64_t ts = 0;
    std::string window{};
    std::optional<double> used{};
    std::optional<int64_t> resetsAt{};
    std::string account{};
    std::string limitId = "codex";
    std::string source = "codex_rollout";
    std::string provider = "openai";
    std::string tool = "codex";
    Text plan{};
    Text owner{};
};

inline void insertReading(UsageStore& store, const ReadingFixture& r) {
    Status s = store.execute(
        "INSERT INTO limit_snapshot(ts_ms, provider, tool, account, limit_id, window, used_pct, resets_at, plan, "
        "source, accuracy, owner) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'exact', ?11)",
        {r.ts, std::string_view(r.provider), std::string_view(r.tool), std::string_view(r.account),
         std::string_view(r.limitId), std::string_view(r.window), r.used ? SqlValue(*r.used) : SqlValue(),
         r.resetsAt ? SqlValue(*r.resetsAt) : SqlValue(), sqlText(r.plan), std::string_view(r.source),
         sqlText(r.owner)});
    ASSERT_TRUE(s.ok()) << s.error().message;
}

// Every row of the query as "a|b|c" lines (NULL written as <null>).
inline std::string rows(sqlite3* db, const std::string& sql) { return tallyloom::testing::rawRows(db, sql); }

}  // namespace tallyloom::codextest
