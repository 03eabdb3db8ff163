#include <gtest/gtest.h>

#include "countwell/tallyloom-core/store/StoreQueries.h"
#include "tests/countwell/StoreTestSupport.h"

using namespace tallyloom;
using namespace tallyloom::testing;

namespace {

class StoreQuery : public ::testing::Test {
protected:
    void SetUp() override {
        store = openStore(dir / "usage.db");
        ASSERT_TRUE(store);
    }
    void insert(const std::string& key, int64_t ts, const std::string& accuracy, const std::string& requestId = "NULL",
                const std::string& tool = "claude_code") {
        rawExec(store->handle(),
                "INSERT INTO usage_event(key, ts_ms, tool, model, accuracy, source, request_id, input) VALUES('" + key +
                    "', " + std::to_string(ts) + ", '" + tool + "', 'm', '" + accuracy + "', 's', " + requestId +
                    ", 3)");
    }
    std::vector<std::string> keysIn(int64_t from, int64_t to) {
        // Rows carry no key; the tests tell them apart by their input count.
        auto rows = store::usage_rows(*store, from, to);
        EXPECT_TRUE(rows) << (rows ? "" : rows.error().message);
        std::vector<std::string> out;
        if (rows)
            for (const UsageRow& row : *rows)
                out.push_back(std::to_string(row.ts_ms) + ":" + std::string(toString(row.accuracy)));
        return out;
    }

    TempDir dir;
    std::unique_ptr<UsageStore> store;
};

TEST_F(StoreQuery, RangeIsHalfOpenAndOrdered) {
    EXPECT_EQ(*store::count_usage_events(*store), 0);
    insert("a", 300, "exact");
    insert("b", 100, "exact");
    insert("c", 200, "exact");
    EXPECT_EQ(keysIn(100, 300), (std::vector<std::string>{"100:exact", "200:exact"}));
    EXPECT_TRUE(keysIn(200, 200).empty());
    EXPECT_EQ(*store::count_usage_events(*store), 3);
}

TEST_F(StoreQuery, ExactEventsSupersedeCapturedOnesOfTheSameRequest) {
    insert("cap-matched", 100, "captured", "'r1'");
    insert("exact-far", 9000, "exact", "'r1'");  // outside the range, still supersedes
    insert("cap-twin-1", 200, "captured", "'r2'");
    insert("cap-twin-2", 201, "captured", "'r2'");
    insert("cap-null", 300, "captured");
    insert("est", 400, "estimated", "'r3'");
    insert("odd", 500, "Exact", "'r1'");
    EXPECT_EQ(keysIn(0, 1000), (std::vector<std::string>{"200:captured", "201:captured", "300:captured",
                                                         "400:estimated", "500:estimated"}));
}

TEST_F(StoreQuery, RowsMapColumnsAndUnknownToolsReadAsClaudeCode) {
    rawExec(store->handle(), "INSERT INTO project(id, path, name) VALUES(7, '/p', 'p')");
    rawExec(store->handle(),
            "INSERT INTO usage_event(key, ts_ms, tool, client, model, project_id, session_id, input, cache_read, "
            "cache_write, cache_write_1h, output, reasoning, request_input, web_search, speed, inference_geo, "
            "accuracy, source, branch, agent, thread_id, owner) VALUES('k', 5, 'codexx', 'cli', 'm', 7, 's', 1, 2, "
            "3, 4, 5, 6, 7, 8, 'fast', 'us', 'exact', 'src', 'main', 'ag', 'th', 'me')");
    auto rows = store::usage_rows(*store, 0, 10);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    const UsageRow& r = rows->front();
    EXPECT_EQ(r.tool, Tool::claude_code);
    EXPECT_EQ(r.client, "cli");
    EXPECT_EQ(r.project_id, 7);
    EXPECT_EQ(std::vector<int64_t>({r.input, r.cache_read, r.cache_write, r.cache_write_1h, r.output, r.reasoning,
                                    r.request_input, r.web_search}),
              std::vector<int64_t>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(r.speed, "fast");
    EXPECT_EQ(r.inference_geo, "us");
    EXPECT_EQ(r.branch, "main");
    EXPECT_EQ(r.agent, "ag");
    EXPECT_EQ(r.thread_id, "th");
    EXPECT_EQ(r.owner, "me");
}

TEST_F(StoreQuery, WrongStorageClassFailsTheWholeQuery) {
    insert("good", 5, "exact");
    rawExec(store->handle(),
            "INSERT INTO usage_event(key, ts_ms, tool, model, input, accuracy, source) "
            "VALUES('bad', 6, 'codex', 'm', 'lots', 'exact', 's')");
    auto rows = store::usage_rows(*store, 0, 10);
    ASSERT_FALSE(rows);
    EXPECT_NE(rows.error().message.find("input"), std::string::npos) << rows.error().message;
}

TEST_F(StoreQuery, ProjectsShowTheDisplayPathOrderedByName) {
    rawExec(store->handle(),
            "INSERT INTO project(path, name, hidden, display_path) VALUES"
            "('/b', 'beta', 2, '/B/'), ('/a', 'alpha', 0, NULL), ('/c', 'Zeta', 1, NULL)");
    auto rows = store::projects(*store);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].name, "Zeta");
    EXPECT_TRUE((*rows)[0].hidden);
    EXPECT_EQ((*rows)[1].path, "/a");
    EXPECT_FALSE((*rows)[1].hidden);
    EXPECT_EQ((*rows)[2].path, "/B/");
    EXPECT_TRUE((*rows)[2].hidden);
}

// The analytics read the window through one reused row: it must give the
// rows of usage_rows in their order, and a NULL after a text must not keep
// the earlier row's value.
TEST_F(StoreQuery, AnalyticsRowsMatchUsageRowsThroughOneReusedRow) {
    rawExec(store->handle(), "INSERT INTO project(id, path, name) VALUES(7, '/p', 'p')");
    rawExec(
        store->handle(),
        "INSERT INTO usage_event(key, ts_ms, tool, model, project_id, input, cache_read, cache_write, "
        "cache_write_1h, output, request_input, web_search, speed, inference_geo, accuracy, source, request_id) "
        "VALUES"
        "('a', 30, 'codex', 'a-rather-long-model-name-1', 7, 1, 2, 3, 4, 5, 6, 7, 'fast', 'us', 'exact', 's', 'r1'),"
        "('b', 10, 'nope', 'm2', NULL, 10, 0, 0, 0, 0, 0, 0, NULL, NULL, 'estimated', 's', NULL),"
        "('c', 20, 'claude_code', 'a-rather-long-model-name-3', 7, 8, 0, 0, 0, 9, 0, 0, 'fast', NULL, "
        "'captured', 's', 'r1'),"
        "('d', 20, 'claude_code', 'm4', NULL, 11, 0, 0, 0, 0, 0, 0, NULL, 'eu', 'captured', 's', 'r9'),"
        "('e', 40, 'claude_code', 'm5', 7, 12, 0, 0, 0, 0, 0, 0, NULL, NULL, 'exact', 's', NULL)");
    auto expected = store::usage_rows(*store, 0, 40);
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->size(), 3u) << "the superseded captured row and the end of the range are left out";

    auto described = [](const UsageRow& r) {
        return std::to_string(r.ts_ms) + "|" + std::string(toString(r.tool)) + "|" + r.model + "|" +
               (r.project_id ? std::to_string(*r.project_id) : "-") + "|" +
               std::to_string(r.input + 10 * r.cache_read + 100 * r.cache_write + 1000 * r.cache_write_1h +
                              10000 * r.output + 100000 * r.request_input + 1000000 * r.web_search) +
               "|" + r.speed.value_or("-") + "|" + r.inference_geo.value_or("-") + "|" +
               std::string(toString(r.accuracy));
    };
    std::vector<std::string> want;
    for (const UsageRow& row : *expected) want.push_back(described(row));
    std::vector<std::string> got;
    Status read =
        store::for_each_analytics_row(*store, 0, 40, [&](const UsageRow& row) { got.push_back(described(row)); });
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(got, want);

    // A wrong storage class fails the reading with the column's name.
    rawExec(store->handle(),
            "INSERT INTO usage_event(key, ts_ms, tool, model, input, accuracy, source) "
            "VALUES('bad', 35, 'codex', 'm', 'lots', 'exact', 's')");
    Status failed = store::for_each_analytics_row(*store, 0, 40, [](const UsageRow&) {});
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message.find("input"), std::string::npos) << failed.error().message;
}

}  // namespace
