#include <gtest/gtest.h>

#include "countwell/tallyloom-core/store/UsageStore.h"
#include "tests/countwell/StoreTestSupport.h"

using namespace tallyloom;
using namespace tallyloom::testing;

namespace {

// Builds a store file at `version` by running the migration batches below it
// on a plain connection, the way an older countwell left it.
void makeStoreAtVersion(const std::filesystem::path& path, int version) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (int i = 0; i < version; ++i) rawExec(db, usageStoreMigrations()[size_t(i)]);
    rawExec(db, "PRAGMA user_version = " + std::to_string(version));
    sqlite3_close(db);
}

void withRawDb(const std::filesystem::path& path, const std::function<void(sqlite3*)>& body) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    body(db);
    sqlite3_close(db);
}

}  // namespace

TEST(Store, NewStoreInMissingFoldersHasFullSchemaInWalMode) {
    TempDir dir;
    const auto path = dir / "a/b/usage.db";
    auto store = openStore(path);
    ASSERT_TRUE(store);
    sqlite3* db = store->handle();
    EXPECT_EQ(store->userVersion(), 12);
    EXPECT_EQ(rawRows(db, "PRAGMA journal_mode"), "wal\n");
    EXPECT_EQ(rawRows(db, "PRAGMA foreign_keys"), "1\n");
    EXPECT_EQ(rawRows(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              "file_checkpoint\nlimit_snapshot\nproject\nsetting\ntool_call\nusage_event\n");
    EXPECT_EQ(rawRows(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
              "limit_snapshot_ts\ntool_call_ts\nusage_event_req\nusage_event_session\nusage_event_ts\n");
    EXPECT_EQ(rawRows(db, "SELECT group_concat(name, ',') FROM pragma_table_info('usage_event')"),
              "key,ts_ms,tool,client,model,project_id,session_id,input,cache_read,cache_write,cache_write_1h,output,"
              "reasoning,request_input,web_search,speed,service_tier,inference_geo,accuracy,source,request_id,branch,"
              "agent,thread_id,limit_reset,creator,owner\n");
    EXPECT_EQ(rawRows(db, "SELECT group_concat(name, ',') FROM pragma_table_info('limit_snapshot')"),
              "id,ts_ms,provider,tool,account,limit_id,window,used_pct,resets_at,status,plan,source,accuracy,owner\n");
    EXPECT_EQ(rawRows(db, "SELECT group_concat(name, ',') FROM pragma_table_info('project')"),
              "id,path,name,hidden,display_path\n");
    EXPECT_EQ(rawRows(db, "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%WITHOUT ROWID%'"), "0\n");

    // Reopening an up-to-date store changes nothing.
    const std::string schema = rawRows(db, "SELECT sql FROM sqlite_master ORDER BY name");
    store.reset();
    store = openStore(path);
    EXPECT_EQ(rawRows(store->handle(), "SELECT sql FROM sqlite_master ORDER BY name"), schema);
}

TEST(Store, OlderStoresMigrateKeepingAndDroppingWhatTheBatchesSay) {
    const char* parsers[] = {"claude_code_jsonl", "cowork_jsonl",   "cowork_audit", "claude_plan_history",
                             "codex_rollout",     "antigravity_db", "opencode_db"};
    struct Case {
        int from;
        std::string keptCheckpoints;  // parsers whose checkpoints survive, in name order
        std::string webSearch;  // the two rows' web-search counts afterwards
    };
    const Case cases[] = {
        {1, "antigravity_db\nclaude_plan_history\nopencode_db\n", "big|0\nsmall|7\n"},
        {5, "antigravity_db\nclaude_plan_history\ncowork_audit\nopencode_db\n", "big|0\nsmall|7\n"},
        {7, "antigravity_db\nclaude_plan_history\ncowork_audit\nopencode_db\n", "big|0\nsmall|7\n"},
        {10, "antigravity_db\nclaude_code_jsonl\nclaude_plan_history\ncowork_audit\ncowork_jsonl\nopencode_db\n",
         "big|0\nsmall|7\n"},
        {11, "antigravity_db\nclaude_code_jsonl\nclaude_plan_history\ncowork_audit\ncowork_jsonl\nopencode_db\n",
         "big|5000000000\nsmall|7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        TempDir dir;
        const auto path = dir / "usage.db";
        makeStoreAtVersion(path, c.from);
        withRawDb(path, [&](sqlite3* db) {
            for (const char* parser : parsers)
                rawExec(db, std::string("INSERT INTO file_checkpoint(path, file_id, parser, size, mtime_ms, offset, "
                                        "updated_ms) VALUES('/") +
                                parser + "', 'id', '" + parser + "', 1, 1, 1, 1)");
            rawExec(db,
                    "INSERT INTO usage_event(key, ts_ms, tool, model, web_search, accuracy, source) VALUES"
                    "('big', 1, 'claude_code', 'm', 5000000000, 'exact', 's'),"
                    "('small', 1, 'claude_code', 'm', 7, 'exact', 's')");
        });
        auto store = openStore(path);
        ASSERT_TRUE(store);
        sqlite3* db = store->handle();
        EXPECT_EQ(store->userVersion(), 12);
        EXPECT_EQ(rawRows(db, "SELECT parser FROM file_checkpoint ORDER BY parser"), c.keptCheckpoints);
        // Batch 10 resets out-of-range web-search counts and keeps the others.
        EXPECT_EQ(rawRows(db, "SELECT key, web_search FROM usage_event ORDER BY key"), c.webSearch);
        EXPECT_EQ(rawRows(db, "SELECT count(*) FROM pragma_table_info('usage_event') WHERE name = 'owner'"), "1\n");
    }
}

TEST(Store, CodexRepairBatchRemovesOldKeyForms) {
    TempDir dir;
    const auto path = dir / "usage.db";
    makeStoreAtVersion(path, 8);
    withRawDb(path, [](sqlite3* db) {
        rawExec(db,
                "INSERT INTO usage_event(key, ts_ms, tool, model, accuracy, source) VALUES"
                "('cx:s:t5', 1, 'codex', 'm', 'exact', 'codex_rollout'),"
                "('cx:s:r5', 1, 'codex', 'm', 'exact', 'codex_rollout'),"
                "('cx:s:t6', 1, 'claude_code', 'm', 'exact', 'codex_rollout')");
        rawExec(db,
                "INSERT INTO tool_call(key, ts_ms, tool, name) VALUES('cxt:s:i1', 1, 'codex', 'x'),"
                "('cxt:s:c1', 1, 'codex', 'x')");
        rawExec(db, "INSERT INTO setting(key, value) VALUES('repair.codex_keys', '1')");
    });
    auto store = openStore(path);
    ASSERT_TRUE(store);
    sqlite3* db = store->handle();
    EXPECT_EQ(rawRows(db, "SELECT key FROM usage_event ORDER BY key"), "cx:s:r5\ncx:s:t6\n");
    EXPECT_EQ(rawRows(db, "SELECT key FROM tool_call ORDER BY key"), "cxt:s:c1\n");
    EXPECT_EQ(rawRows(db, "SELECT count(*) FROM setting"), "0\n");
}

TEST(Store, NewerOrNegativeVersionsRunNothing) {
    for (int version : {12, 13, 100, -1}) {
        SCOPED_TRACE(version);
        TempDir dir;
        const auto path = dir / "usage.db";
        withRawDb(path, [&](sqlite3* db) {
            rawExec(db, "CREATE TABLE marker(x); PRAGMA user_version = " + std::to_string(version));
        });
        auto store = openStore(path);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->userVersion(), version);
        EXPECT_EQ(rawRows(store->handle(), "SELECT name FROM sqlite_master"), "marker\n");
    }
}

TEST(Store, FailedBatchStopsAtLastCommittedVersionAndRetriesNextOpen) {
    TempDir dir;
    const auto path = dir / "usage.db";
    makeStoreAtVersion(path, 6);
    // An inconsistent schema: a column batch 6 adds is already there.
    withRawDb(path, [](sqlite3* db) {
        rawExec(db, "ALTER TABLE usage_event ADD COLUMN agent TEXT");
        rawExec(db,
                "INSERT INTO file_checkpoint(path, file_id, parser, size, mtime_ms, offset, updated_ms) "
                "VALUES('/x', 'id', 'codex_rollout', 1, 1, 1, 1)");
    });
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto opened = open_usage_store(path);
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.error().message.find("agent"), std::string::npos) << opened.error().message;
    }
    withRawDb(path, [](sqlite3* db) {
        EXPECT_EQ(rawInt(db, "PRAGMA user_version"), 6);
        // Nothing of the failed batch stayed: its first statements were rolled back.
        EXPECT_EQ(rawRows(db, "SELECT count(*) FROM pragma_table_info('usage_event') WHERE name = 'branch'"), "0\n");
        EXPECT_EQ(rawRows(db, "SELECT count(*) FROM file_checkpoint"), "1\n");
    });
}

TEST(Store, FileThatIsNotADatabaseFailsAndStaysUnchanged) {
    TempDir dir;
    const auto path = dir / "usage.db";
    std::string bytes = "This is not an SQLite file, just text that is long enough to look like a header.\n";
    for (int i = 0; i < 200; ++i) bytes += "line " + std::to_string(i) + "\n";
    writeFile(path, bytes);
    auto opened = open_usage_store(path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message, "file is not a database");
    EXPECT_EQ(readFile(path), bytes);
}

TEST(Store, ExecutionChecksParametersAndRows) {
    TempDir dir;
    auto store = openStore(dir / "usage.db");
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->execute("INSERT INTO setting(key, value) VALUES(?1, ?2)", {std::string_view("k")}));
    EXPECT_TRUE(store->execute("INSERT INTO setting(key, value) VALUES(?1, ?2)",
                               {std::string_view("k"), std::string_view("v")}));
    EXPECT_FALSE(store->execute("SELECT value FROM setting"));
    EXPECT_FALSE(store->execute("INSERT INTO nowhere VALUES(1)"));
    // Values are bound, never spliced into the text.
    EXPECT_TRUE(store->execute("INSERT INTO setting(key, value) VALUES(?1, ?2)",
                               {std::string_view("x'); DROP TABLE setting; --"), std::string_view("v")}));
    EXPECT_EQ(rawRows(store->handle(), "SELECT count(*) FROM setting"), "2\n");

    // The statement cache keeps the 16 most recently used statements working.
    for (int i = 0; i < 40; ++i) {
        auto count = store->queryRow<int64_t>("SELECT count(*) + " + std::to_string(i % 20) + " FROM setting", {},
                                              [](Statement& s) { return s.requireInt64(0); });
        ASSERT_TRUE(count);
        EXPECT_EQ(**count, 2 + i % 20);
    }
}
