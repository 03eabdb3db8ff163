#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/store/IngestTx.h"
#include "countwell/tallyloom-core/store/ProjectKey.h"
#include "tests/countwell/StoreTestSupport.h"

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace StoreMergeTests {

using namespace tallyloom;
using namespace tallyloom::testing;

namespace {

constexpr int64_t kTs = 1767323045000;

UsageEvent event(std::string key, std::optional<std::string> project = "/Users/a/p") {
    UsageEvent e;
    e.key = std::move(key);
    e.ts_ms = kTs;
    e.model = "m-1";
    e.project_path = std::move(project);
    e.session_id = "s1";
    e.input = 10;
    e.output = 5;
    e.source = "claude_code_jsonl";
    return e;
}

LimitSnapshot reading(std::string window, std::optional<double> pct = 50.0) {
    LimitSnapshot r;
    r.ts_ms = kTs;
    r.window = std::move(window);
    r.used_pct = pct;
    r.resets_at = 1767330000;
    r.source = "live";
    return r;
}

class StoreMerge : public ::testing::Test {
protected:
    void SetUp() override {
        store = openStore(dir / "usage.db");
        ASSERT_TRUE(store);
    }

    void apply(ParserOutput batch) {
        auto tx = IngestTx::begin(*store);
        ASSERT_TRUE(tx) << tx.error().message;
        Status applied = tx->apply_batch(batch);
        ASSERT_TRUE(applied) << applied.error().message;
        Status committed = tx->commit();
        ASSERT_TRUE(committed) << committed.error().message;
    }

    std::string rows(const std::string& sql) { return rawRows(store->handle(), sql); }

    TempDir dir;
    std::unique_ptr<UsageStore> store;
};

TEST_F(StoreMerge, SameBatchTwiceLeavesTheStoreIdentical) {
    ParserOutput batch;
    batch.events = {event("cc:1"), event("cc:2", std::nullopt), event("cc:3", "C:/Work/App")};
    batch.events[1].thread_id = "t";
    batch.limits = {reading("five_hour"), reading("90m", std::nullopt)};
    ToolCall call;
    call.key = "cct:1";
    call.ts_ms = kTs;
    call.name = "Bash";
    call.project_path = "/Users/a/q";
    batch.tool_calls = {call};
    batch.tool_results = {{"cct:1", true}};
    apply(batch);
    const std::string once = dumpStore(store->handle());
    apply(batch);
    EXPECT_EQ(dumpStore(store->handle()), once);
    EXPECT_EQ(rows("SELECT count(*) FROM usage_event"), "3\n");
    EXPECT_EQ(rows("SELECT failed FROM tool_call"), "1\n");
}

TEST_F(StoreMerge, RepeatedEventsMergeColumnByColumn) {
    UsageEvent first = event("cc:1");
    first.model = "unknown";
    first.accuracy = Accuracy::captured;
    first.request_id = "req-a";
    first.branch = "main";
    first.speed = "fast";
    UsageEvent second = event("cc:1");
    second.ts_ms = kTs - 1000;
    second.input = 8;
    second.output = 7;
    second.accuracy = Accuracy::exact;
    second.request_id = "req-b";
    second.branch = "other";
    second.thread_id = "th";
    second.session_id = "s2";
    UsageEvent third = event("cc:1");
    third.accuracy = Accuracy::estimated;
    third.model = "m-2";
    third.session_id = "s3";
    third.thread_id = "th2";
    ParserOutput a, b, c;
    a.events = {first};
    b.events = {second};
    c.events = {third};
    apply(a);
    apply(b);
    apply(c);
    EXPECT_EQ(rows("SELECT model, ts_ms, input, output, accuracy, request_id, branch, speed, session_id, thread_id "
                   "FROM usage_event"),
              "m-1|" + std::to_string(kTs - 1000) + "|10|7|exact|req-a|main|fast|s2|th\n");
}

TEST_F(StoreMerge, ImpossibleRowsAreRefusedSilently) {
    ParserOutput batch;
    UsageEvent atBound = event("cc:bound");
    atBound.output = 1000000000000;
    UsageEvent tooMany = event("cc:many");
    tooMany.output = 1000000000001;
    UsageEvent future = event("cc:future");
    future.ts_ms = TimeSupport::now_ms() + 1000;
    UsageEvent before1970 = event("cc:old");
    before1970.ts_ms = -1;
    batch.events = {atBound, tooMany, future, before1970};
    for (const char* window : {"0m", "527041m", "-5m", "527040m", "five_hour", "abc", "99999999999999999999m"})
        batch.limits.push_back(reading(window));
    for (double pct : {1000.0, 1000.5, std::nan(""), -0.5}) {
        batch.limits.push_back(reading("seven_day", pct));
        batch.limits.back().limit_id = std::to_string(pct);
    }
    auto farReset = reading("one_day");
    farReset.resets_at = 32503680001;
    batch.limits.push_back(farReset);
    apply(batch);
    EXPECT_EQ(rows("SELECT key FROM usage_event"), "cc:bound\n");
    EXPECT_EQ(rows("SELECT window, used_pct, resets_at FROM limit_snapshot ORDER BY window, used_pct"),
              "527040m|50.0|1767330000\n"
              "99999999999999999999m|50.0|1767330000\n"
              "abc|50.0|1767330000\n"
              "five_hour|50.0|1767330000\n"
              "one_day|50.0|<null>\n"
              "seven_day|1000.0|1767330000\n");
}

TEST_F(StoreMerge, LimitReadingsKeepTheFirstValues) {
    ParserOutput batch;
    LimitSnapshot first = reading("five_hour", std::nullopt);
    first.status = "allowed";
    LimitSnapshot second = reading("five_hour", 80.0);
    second.status = "rejected";
    batch.limits = {first, second};
    apply(batch);
    EXPECT_EQ(rows("SELECT account, used_pct, status FROM limit_snapshot"), "|80.0|allowed\n");
}

TEST(ProjectKey, NormalisesTrailingSeparatorsAndWindowsPaths) {
    const std::pair<std::string, std::string> cases[] = {
        {"/Users/a/p/", "/Users/a/p"},
        {"/Users/a/p", "/Users/a/p"},
        {"/Users/A/P//\\", "/Users/A/P"},
        {"C:/Work/App", "c:\\work\\app"},
        {"c:\\work\\app\\", "c:\\work\\app"},
        {"\\\\Server\\Share\\ÄÖ", "\\\\server\\share\\äö"},
        {"D:\\İx", "d:\\i\xCC\x87x"},
        {"/", ""},
        {"", ""},
        {"relative/Path", "relative/Path"},
    };
    for (const auto& [path, key] : cases) EXPECT_EQ(ProjectKey::project_key(path), key) << path;
    EXPECT_EQ(ProjectKey::project_name("/Users/a/p/"), "p");
    EXPECT_EQ(ProjectKey::project_name("C:\\Work\\App"), "App");
    EXPECT_EQ(ProjectKey::project_name("//"), "//");
}

TEST_F(StoreMerge, ProjectPathsMeetUnderOneKey) {
    ParserOutput batch;
    batch.events = {event("cc:1", "/Users/a/p/"), event("cc:2", "/Users/a/p"), event("cc:3", "C:/Work/App"),
                    event("cc:4", "c:\\work\\app")};
    apply(batch);
    EXPECT_EQ(rows("SELECT path, name, display_path FROM project ORDER BY id"),
              "/Users/a/p|p|/Users/a/p/\nc:\\work\\app|App|C:/Work/App\n");
    EXPECT_EQ(rows("SELECT count(DISTINCT project_id) FROM usage_event"), "2\n");
}

TEST_F(StoreMerge, SessionFallbackFindsTheProjectOfTheSession) {
    ParserOutput first;
    first.events = {event("cc:1", "/Users/a/p")};
    apply(first);
    ParserOutput second;
    UsageEvent sameSession = event("cc:2", std::nullopt);
    UsageEvent otherSession = event("cc:3", "");
    otherSession.session_id = "lonely";
    second.events = {sameSession, otherSession};
    apply(second);
    EXPECT_EQ(rows("SELECT key, project_id FROM usage_event ORDER BY key"), "cc:1|1\ncc:2|1\ncc:3|<null>\n");
}

TEST_F(StoreMerge, LegacyDuplicatesAreReplacedAndKeepTheEarliestTime) {
    sqlite3* db = store->handle();
    rawExec(db,
            "INSERT INTO usage_event(key, ts_ms, tool, model, input, output, accuracy, source) VALUES"
            "('cx:L:1234', 1000, 'codex', 'm', 10, 5, 'exact', 'codex_rollout'),"
            "('cx:L:abc', 900, 'codex', 'm', 10, 5, 'exact', 'codex_rollout'),"
            "('cx:L:99', 800, 'codex', 'm', 11, 5, 'exact', 'codex_rollout'),"
            "('cx:LL:1', 700, 'codex', 'm', 10, 5, 'exact', 'codex_rollout')");
    ParserOutput batch;
    batch.events = {event("cx:L:t1", std::nullopt)};
    batch.events[0].session_id.reset();
    batch.legacy_checks = {{0, "L"}};
    apply(batch);
    EXPECT_EQ(rows("SELECT key, ts_ms FROM usage_event ORDER BY key"),
              "cx:L:99|800\ncx:L:abc|900\ncx:L:t1|1000\ncx:LL:1|700\n");

    // The twins go even when the event itself is then refused.
    rawExec(db,
            "INSERT INTO usage_event(key, ts_ms, tool, model, input, output, accuracy, source) VALUES"
            "('cx:M:5', 1000, 'codex', 'm', 10, 1000000000001, 'exact', 'codex_rollout')");
    ParserOutput refused;
    refused.events = {event("cx:M:t1", std::nullopt)};
    refused.events[0].output = 1000000000001;
    refused.legacy_checks = {{0, "M"}};
    apply(refused);
    EXPECT_EQ(rows("SELECT key FROM usage_event WHERE key GLOB 'cx:M:*'"), "");
}

TEST_F(StoreMerge, ToolCallsAndResults) {
    ParserOutput early;
    early.tool_results = {{"cct:1", true}};
    apply(early);
    ToolCall call;
    call.key = "cct:1";
    call.ts_ms = kTs;
    call.name = "Read";
    call.session_id = "s1";
    ParserOutput calls;
    calls.tool_calls = {call};
    apply(calls);
    EXPECT_EQ(rows("SELECT name, failed, project_id FROM tool_call"), "Read|<null>|<null>\n");

    ParserOutput later;
    call.ts_ms = kTs - 5;
    call.agent = "helper";
    call.project_path = "/p";
    call.failed = false;
    later.tool_calls = {call};
    later.tool_results = {{"cct:1", true}};
    apply(later);
    EXPECT_EQ(rows("SELECT ts_ms, agent, failed, project_id IS NOT NULL FROM tool_call"),
              std::to_string(kTs - 5) + "|helper|1|1\n");
}

// Results are written as if each ran as an update after all calls of the
// batch: the last result of a key wins, a call written earlier in the batch
// or stored before takes it, and a call refused for its time takes nothing
// while its stored row still does.
TEST_F(StoreMerge, ToolResultsActAfterAllCallsOfTheBatch) {
    auto call = [](std::string key, int64_t ts, std::optional<bool> failed) {
        ToolCall c;
        c.key = std::move(key);
        c.ts_ms = ts;
        c.name = "Bash";
        c.failed = failed;
        return c;
    };
    const int64_t future = TimeSupport::now_ms() + 86'400'000;
    ParserOutput seed;
    seed.tool_calls = {call("cct:stored", kTs, std::nullopt), call("cct:late", kTs, false)};
    apply(seed);

    ParserOutput batch;
    batch.tool_calls = {call("cct:twice", kTs, true),         call("cct:twice", kTs + 1, std::nullopt),
                        call("cct:late", future, true),       call("cct:none", kTs, false),
                        call("cct:early", kTs, std::nullopt), call("cct:early", future, std::nullopt)};
    batch.tool_results = {{"cct:twice", true}, {"cct:stored", true}, {"cct:twice", false},
                          {"cct:late", true},  {"cct:early", true},  {"cct:absent", true}};
    apply(batch);
    EXPECT_EQ(rows("SELECT key, ts_ms = " + std::to_string(kTs) + ", failed FROM tool_call ORDER BY key"),
              "cct:early|1|1\ncct:late|1|1\ncct:none|1|0\ncct:stored|1|1\ncct:twice|1|0\n");
}

TEST_F(StoreMerge, DeleteListsRunFirst) {
    ParserOutput seed;
    seed.events = {event("cc:gone"), event("cc:kept")};
    seed.limits = {reading("five_hour")};
    ToolCall call;
    call.key = "cct:gone";
    call.ts_ms = kTs;
    call.name = "x";
    seed.tool_calls = {call};
    apply(seed);

    ParserOutput batch;
    batch.delete_event_keys = {"cc:gone", "cc:new"};
    batch.delete_tool_call_keys = {"cct:gone"};
    batch.delete_limits = {{"live", kTs}};
    batch.events = {event("cc:new")};
    apply(batch);
    EXPECT_EQ(rows("SELECT key FROM usage_event ORDER BY key"), "cc:kept\ncc:new\n");
    EXPECT_EQ(rows("SELECT count(*) FROM tool_call"), "0\n");
    EXPECT_EQ(rows("SELECT count(*) FROM limit_snapshot"), "0\n");
}

TEST_F(StoreMerge, RolledBackProjectsNeverReachTheCache) {
    {
        auto tx = IngestTx::begin(*store);
        ASSERT_TRUE(tx);
        ParserOutput batch;
        batch.events = {event("cc:1", "/rolled/back")};
        ASSERT_TRUE(tx->apply_batch(batch));
        // Dropped without commit.
    }
    EXPECT_EQ(rows("SELECT count(*) FROM project"), "0\n");
    ParserOutput batch;
    batch.events = {event("cc:2", "/rolled/back")};
    apply(batch);
    EXPECT_EQ(rows("SELECT p.path FROM usage_event e JOIN project p ON p.id = e.project_id"), "/rolled/back\n");
}

TEST_F(StoreMerge, CleanUpOfProjectsForgetsTheirCachedIds) {
    ParserOutput batch;
    batch.events = {event("cc:1", "/Users/a/p")};
    apply(batch);
    rawExec(store->handle(), "DELETE FROM usage_event");
    ASSERT_TRUE(store->deleteUnreferencedProjects());
    EXPECT_EQ(rows("SELECT count(*) FROM project"), "0\n");
    // A stale cached id would fail this insert on its foreign key.
    ParserOutput again;
    again.events = {event("cc:2", "/Users/a/p")};
    apply(again);
    EXPECT_EQ(rows("SELECT p.path FROM usage_event e JOIN project p ON p.id = e.project_id"), "/Users/a/p\n");
}

TEST(StoreMergeFolding, OneBatchWritesTheSameRowsAsOneEventAtATime) {
    // Repeats of a key inside a batch are folded before writing; the result
    // must equal applying the events one by one. Two seeds: one batch where
    // every event has a project (folded), one with session lookups (not).
    for (bool withSessionLookups : {false, true}) {
        SCOPED_TRACE(withSessionLookups);
        std::mt19937 random(withSessionLookups ? 7 : 3);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        auto maybe = [&](const std::string& text) -> std::optional<std::string> {
            return pick(2) ? std::optional<std::string>(text + std::to_string(pick(3))) : std::nullopt;
        };
        std::vector<UsageEvent> events;
        for (int i = 0; i < 300; ++i) {
            UsageEvent e;
            e.key = "cc:k" + std::to_string(pick(12));
            e.ts_ms = kTs + pick(1000);
            e.model = pick(3) ? "unknown" : "m-" + std::to_string(pick(3));
            e.project_path = pick(4) ? maybe("/p") : std::nullopt;
            e.session_id = (e.project_path || withSessionLookups) ? maybe("s") : std::nullopt;
            e.input = uint64_t(pick(100));
            e.output = uint64_t(pick(100));
            e.reasoning = uint64_t(pick(100));
            e.web_search = uint32_t(pick(3));
            e.speed = maybe("sp");
            e.service_tier = maybe("tier");
            e.request_id = maybe("r");
            e.branch = maybe("b");
            e.thread_id = pick(3) ? std::nullopt : maybe("t");
            e.accuracy = Accuracy(pick(3));
            e.limit_reset = pick(2) ? std::optional<int64_t>(pick(2) ? 1767330000 + pick(9) : -5) : std::nullopt;
            e.creator = maybe("c");
            e.source = "src";
            if (pick(40) == 0) e.output = 2000000000000;  // refused
            events.push_back(std::move(e));
        }

        TempDir dir;
        auto folded = openStore(dir / "a.db");
        auto single = openStore(dir / "b.db");
        ASSERT_TRUE(folded && single);
        auto apply = [](UsageStore& store, std::vector<UsageEvent> list) {
            auto tx = IngestTx::begin(store);
            ASSERT_TRUE(tx);
            ParserOutput batch;
            batch.events = std::move(list);
            Status applied = tx->apply_batch(batch);
            ASSERT_TRUE(applied) << applied.error().message;
            ASSERT_TRUE(tx->commit());
        };
        apply(*folded, {events.begin(), events.begin() + 150});
        apply(*folded, {events.begin() + 150, events.end()});
        for (const UsageEvent& e : events) apply(*single, {e});
        EXPECT_EQ(dumpStore(folded->handle()), dumpStore(single->handle()));
        EXPECT_GT(rawInt(folded->handle(), "SELECT count(*) FROM usage_event"), 5);
    }
}

}  // namespace

}  // namespace StoreMergeTests
