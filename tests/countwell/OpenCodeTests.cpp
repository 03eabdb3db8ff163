// OpenCode database reader and session selection, on databases built here.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CoreTestSupport.h"
#include "StoreTestSupport.h"
#include "countwell/tallyloom-core/ingest/IngestDriver.h"
#include "countwell/tallyloom-core/sources/OpenCodeSessionReader.h"
#include "countwell/tallyloom-core/sources/OpenCodeSessionSelection.h"

namespace tallyloom {
namespace {

using nlohmann::json;
using testing::TempDir;

constexpr int64_t kCutoff = opencode::kCountedSinceMs;

// An OpenCode-shaped database that the tests fill row by row.
class OpenCodeDb {
public:
    explicit OpenCodeDb(const std::filesystem::path& path, bool wal = false) : m_path(path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK);
        if (wal) exec("PRAGMA journal_mode = WAL");
        exec(
            "CREATE TABLE session (id TEXT PRIMARY KEY, parent_id TEXT, directory TEXT, version TEXT,"
            " time_created INTEGER, title TEXT)");
        exec("CREATE TABLE message (id TEXT PRIMARY KEY, session_id TEXT, time_created INTEGER, data TEXT)");
        exec(
            "CREATE TABLE part (id TEXT PRIMARY KEY, message_id TEXT, session_id TEXT, time_created INTEGER,"
            " data TEXT)");
    }
    ~OpenCodeDb() { sqlite3_close(m_db); }

    void exec(const std::string& sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
    }

    // Binds texts (or NULL for an empty optional) to ?1, ?2, ...
    void run(const std::string& sql, const std::vector<std::optional<std::string>>& values) {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i])
                sqlite3_bind_text(stmt, int(i + 1), values[i]->c_str(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(stmt, int(i + 1));
        }
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(m_db);
        sqlite3_finalize(stmt);
    }

    void session(const std::string& id, std::optional<std::string> version = "1.4.0",
                 std::optional<std::string> parent = std::nullopt,
                 std::optional<std::string> directory = "/projects/app", int64_t created = kCutoff) {
        run("INSERT INTO session(id, parent_id, directory, version, time_created) VALUES(?1, ?2, ?3, ?4, CAST(?5 AS "
            "INTEGER))",
            {id, parent, directory, version, std::to_string(created)});
    }

    void message(const std::string& id, const std::string& session, int64_t created, json data) {
        if (!data.contains("time")) data["time"] = {{"created", created}};
        run("INSERT INTO message(id, session_id, time_created, data) VALUES(?1, ?2, CAST(?3 AS INTEGER), ?4)",
            {id, session, std::to_string(created), data.dump()});
    }

    void part(const std::string& id, const std::string& messageId, const std::string& session, int64_t created,
              const json& data) {
        run("INSERT INTO part(id, message_id, session_id, time_created, data) VALUES(?1, ?2, ?3, CAST(?4 AS INTEGER), "
            "?5)",
            {id, messageId, session, std::to_string(created), data.dump()});
    }

    // A message of `session` with one step-finish part.
    void step(const std::string& session, const std::string& suffix, int64_t created, const json& tokens,
              json message = {{"providerID", "anthropic"}, {"modelID", "claude-sonnet-4.5"}}) {
        this->message("m" + suffix, session, created, std::move(message));
        part("p" + suffix, "m" + suffix, session, created, {{"type", "step-finish"}, {"tokens", tokens}});
    }

private:
    std::filesystem::path m_path;
    sqlite3* m_db = nullptr;
};

json tokens(int64_t input, int64_t output, int64_t reasoning = 0, int64_t cacheRead = 0, int64_t cacheWrite = 0) {
    return {{"input", input},
            {"output", output},
            {"reasoning", reasoning},
            {"cache", {{"read", cacheRead}, {"write", cacheWrite}}}};
}

ParserOutput select(const std::filesystem::path& path, const json& state = nullptr) {
    auto output = opencode::select_sessions(path, state);
    EXPECT_TRUE(output.ok()) << (output.ok() ? "" : output.error().message);
    return output.ok() ? std::move(output).value() : ParserOutput();
}

TEST(OpenCodeModelTests, NormalizesProviderPrefixedIds) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"anthropic/claude-sonnet-4.5", "claude-sonnet-4-5"},
        {"us.anthropic.claude-3-5-sonnet-20241022-v2:0", "claude-3-5-sonnet-20241022"},
        {"anthropic.claude-3-haiku-20240307-v1:0", "claude-3-haiku-20240307"},
        {"claude-sonnet-4@20250514", "claude-sonnet-4-20250514"},
        {"claude-opus-4@latest", "claude-opus-4"},
        {"gpt-5:thinking", "gpt-5"},
        {"openrouter/qwen/qwen3-coder:beta", "qwen3-coder"},
        {"  openai/gpt-4.1  ", "gpt-4.1"},
        {"eu.example.x", "eu.example.x"},
        {"gpt-4.1", "gpt-4.1"},
        {"Claude-Opus-4.1", "Claude-Opus-4-1"},
        {"anthropic.claude-x-v2:", "claude-x-v2:"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(opencode::normalize_model(c.in), c.out) << c.in;
}

TEST(OpenCodeSelectionTests, VersionGateAndCreationTimeFallback) {
    const struct {
        std::optional<std::string_view> version;
        std::optional<int64_t> created;
        bool counts;
    } cases[] = {
        {"1.3.15", kCutoff, false},
        {"1.3.16", std::nullopt, true},
        {"1.4.0", 0, true},
        {"2.0.0-beta", 0, true},
        {"1.3.16+build", 0, true},
        {"0.9.99", kCutoff, false},
        {"v1.4.0", kCutoff, true},
        {"v1.4.0", kCutoff - 1, false},
        {"1.3", kCutoff, true},
        {"1.3", kCutoff - 1, false},
        {std::nullopt, kCutoff, true},
        {std::nullopt, kCutoff - 1, false},
        {std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(opencode::session_counts(c.version, c.created), c.counts)
            << c.version.value_or("(none)") << " " << c.created.value_or(-1);
}

TEST(OpenCodeSelectionTests, NormalizesDirectories) {
    EXPECT_EQ(opencode::normalize_directory("C:/projects/app"), "C:\\projects\\app");
    EXPECT_EQ(opencode::normalize_directory("//server/share"), "\\\\server\\share");
    EXPECT_EQ(opencode::normalize_directory("/home/me/app"), "/home/me/app");
    EXPECT_EQ(opencode::normalize_directory(""), std::nullopt);
}

TEST(OpenCodeReaderTests, StepFinishBecomesAnExactEvent) {
    TempDir dir;
    OpenCodeDb db(dir / "opencode.db");
    db.session("s1");
    db.step("s1", "1", kCutoff + 500, tokens(100, 20, 5, 1000, 0));

    ParserOutput output = select(dir / "opencode.db");
    ASSERT_EQ(output.events.size(), 1u);
    const UsageEvent& e = output.events[0];
    EXPECT_EQ(e.key, "oc:" + std::to_string(kCutoff + 500) + ":anthropic:claude-sonnet-4.5:1:100:25:5:1000:0");
    EXPECT_EQ(e.ts_ms, kCutoff + 500);
    EXPECT_EQ(e.tool, Tool::opencode);
    EXPECT_EQ(e.client, "anthropic");
    EXPECT_EQ(e.model, "claude-sonnet-4-5");
    EXPECT_EQ(e.project_path, "/projects/app");
    EXPECT_EQ(e.session_id, "s1");
    EXPECT_EQ(e.input, 100u);
    EXPECT_EQ(e.cache_read, 1000u);
    EXPECT_EQ(e.cache_write, 0u);
    EXPECT_EQ(e.output, 25u);
    EXPECT_EQ(e.reasoning, 5u);
    EXPECT_EQ(e.request_input, 1100u);
    EXPECT_EQ(e.accuracy, Accuracy::exact);
    EXPECT_EQ(e.source, "opencode_db");
    EXPECT_EQ(e.agent, std::nullopt);
    EXPECT_EQ(e.thread_id, std::nullopt);
    EXPECT_EQ(output.new_state, (json{{"sessions", {{"s1", "1:1:" + std::to_string(kCutoff + 500)}}}}));
    EXPECT_EQ(output.warning_count, 0u);
}

TEST(OpenCodeReaderTests, MessageTimeCutOffAndZeroCounts) {
    TempDir dir;
    OpenCodeDb db(dir / "opencode.db");
    db.session("s1");
    db.step("s1", "old", kCutoff - 1, tokens(10, 1));
    db.step("s1", "new", kCutoff, tokens(10, 1));
    db.step("s1", "zero", kCutoff + 1, tokens(0, 0, 0, 0, 0));
    // Without a message time the part id keys the event and older column times count.
    db.run("INSERT INTO message(id, session_id, time_created, data) VALUES('mx', 's1', 42, '{}')", {});
    db.part("px", "mx", "s1", 7, {{"type", "step-finish"}, {"tokens", tokens(3, 4)}});

    ParserOutput output = select(dir / "opencode.db");
    ASSERT_EQ(output.events.size(), 2u);
    EXPECT_EQ(output.events[0].key, "oc:px");
    EXPECT_EQ(output.events[0].ts_ms, 42);
    EXPECT_EQ(output.events[0].client, "unknown");
    EXPECT_EQ(output.events[0].model, "unknown");
    EXPECT_EQ(output.events[1].ts_ms, kCutoff);
}

TEST(OpenCodeReaderTests, OldVersionsAreCountedInOneWarning) {
    TempDir dir;
    OpenCodeDb db(dir / "opencode.db");
    db.session("old1", "1.3.15");
    db.session("old2", std::nullopt, std::nullopt, "/w", kCutoff - 1);
    db.session("new", "1.3.16");
    for (const char* s : {"old1", "old2", "new"}) db.step(s, s, kCutoff + 10, tokens(10, 1));

    ParserOutput output = select(dir / "opencode.db");
    ASSERT_EQ(output.events.size(), 1u);
    EXPECT_EQ(output.events[0].session_id, "new");
    EXPECT_EQ(output.warnings, std::vector<std::string>{"2 sessions from OpenCode before 1.3.16 are not counted"});
    // Uncounted sessions still get a fingerprint: they are not looked at again.
    EXPECT_EQ(output.new_state["sessions"].size(), 3u);
}

TEST(OpenCodeReaderTests, ChildSessionsBelongToTheirRoot) {
    TempDir dir;
    OpenCodeDb db(dir / "opencode.db");
    db.session("root", "1.4.0", std::nullopt, "/projects/root");
    db.session("child", "1.4.0", "root", std::nullopt);
    db.session("grandchild", "1.4.0", "child", "/projects/own");
    db.session("great", "1.4.0", "grandchild", std::nullopt);
    db.session("orphan", "1.4.0", "missing", std::nullopt);
    db.step("great", "1", kCutoff + 1, tokens(1, 1),
            {{"providerID", "openai"}, {"modelID", "gpt-5"}, {"agent", "reviewer"}});
    db.step("child", "2", kCutoff + 2, tokens(1, 1), {{"modelID", "gpt-5"}, {"agent", ""}});
    db.step("root", "3", kCutoff + 3, tokens(1, 1), {{"modelID", "gpt-5"}, {"summary", true}});
    db.step("root", "4", kCutoff + 4, tokens(1, 1), {{"modelID", "gpt-5"}, {"agent", "compaction"}});
    db.step("root", "5", kCutoff + 5, tokens(1, 1), {{"modelID", "gpt-5"}, {"agent", "build"}, {"summary", 0}});
    db.step("orphan", "6", kCutoff + 6, tokens(1, 1), {{"modelID", "gpt-5"}});

    ParserOutput output = select(dir / "opencode.db");
    std::map<std::string, const UsageEvent*> byTime;
    for (const UsageEvent& e : output.events) byTime[std::to_string(e.ts_ms - kCutoff)] = &e;
    ASSERT_EQ(byTime.size(), 6u);

    const struct {
        const char* at;
        const char* session;
        std::optional<std::string> thread;
        std::optional<std::string> agent;
        std::optional<std::string> project;
    } expected[] = {
        {"1", "root", "great", "reviewer", "/projects/root"},
        {"2", "root", "child", "subagent", "/projects/root"},
        {"3", "root", std::nullopt, "compact", "/projects/root"},
        {"4", "root", std::nullopt, "compact", "/projects/root"},
        {"5", "root", std::nullopt, std::nullopt, "/projects/root"},
        {"6", "orphan", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& x : expected) {
        const UsageEvent& e = *byTime.at(x.at);
        EXPECT_EQ(e.session_id, x.session) << x.at;
        EXPECT_EQ(e.thread_id, x.thread) << x.at;
        EXPECT_EQ(e.agent, x.agent) << x.at;
        EXPECT_EQ(e.project_path, x.project) << x.at;
    }
}

TEST(OpenCodeReaderTests, ParentChainWalkStopsAfterSixtyFourSteps) {
    TempDir dir;
    OpenCodeDb db(dir / "opencode.db");
    db.session("s0");
    for (int i = 1; i < 70; ++i)
        db.session("s" + std::to_string(i), "1.4.0", "s" + std::to_string(i - 1), std::nullopt);
    db.step("s69", "1", kCutoff, tokens(1, 1));
    ParserOutput output = select(dir / "opencode.db");
    ASSERT_EQ(output.events.size(), 1u);
    EXPECT_EQ(output.events[0].session_id, "s5");
    EXPECT_EQ(output.events[0].thread_id, "s69");
}

TEST(OpenCodeReaderTests, ToolPartsBecomeToolCalls) {
    TempDir dir;
    OpenCodeDb db(dir / "opencode.db");
    db.session("s1");
    db.message("m1", "s1", kCutoff, {{"modelID", "gpt-5"}});
    db.part("a", "m1", "s1", 100,
            {{"type", "tool"},
             {"tool", "bash"},
             {"callID", "c"},
             {"state", {{"status", "completed"}, {"time", {{"start", 5000}}}}}});
    db.part("b", "m1", "s1", 200, {{"type", "tool"}, {"tool", " edit "}, {"state", {{"status", "error"}}}});
    db.part("c", "m1", "s1", 300, {{"type", "tool"}, {"tool", "read"}, {"state", {{"status", "running"}}}});
    db.part("d", "m1", "s1", 400, {{"type", "tool"}, {"tool", ""}});
    db.part("e", "m1", "s1", 500, {{"type", "text"}, {"text", "hello"}});

    ParserOutput output = select(dir / "opencode.db");
    ASSERT_EQ(output.tool_calls.size(), 3u);
    EXPECT_EQ(output.tool_calls[0].key, "oct:c:5000");
    EXPECT_EQ(output.tool_calls[0].ts_ms, 5000);
    EXPECT_EQ(output.tool_calls[0].failed, false);
    EXPECT_EQ(output.tool_calls[0].session_id, "s1");
    EXPECT_EQ(output.tool_calls[0].project_path, "/projects/app");
    EXPECT_EQ(output.tool_calls[1].key, "oct:b");
    EXPECT_EQ(output.tool_calls[1].ts_ms, 200);
    EXPECT_EQ(output.tool_calls[1].name, " edit ");
    EXPECT_EQ(output.tool_calls[1].failed, true);
    EXPECT_EQ(output.tool_calls[2].failed, std::nullopt);
}

TEST(OpenCodeReaderTests, CopiedStepsShareTheirKeyAndPositionsCountPerMessage) {
    TempDir dir;
    OpenCodeDb db(dir / "opencode.db");
    db.session("a");
    db.session("b");
    for (const char* s : {"a", "b"}) {
        db.message(std::string("m") + s, s, kCutoff + 9, {{"providerID", "anthropic"}, {"modelID", "claude-opus-4"}});
        db.part(std::string("p1") + s, std::string("m") + s, s, 1, {{"type", "tool"}, {"tool", "bash"}});
        db.part(std::string("p2") + s, std::string("m") + s, s, 2, {{"type", "step-finish"}, {"tokens", tokens(7, 3)}});
        db.part(std::string("p3") + s, std::string("m") + s, s, 3, {{"type", "step-finish"}, {"tokens", tokens(7, 3)}});
    }
    ParserOutput output = select(dir / "opencode.db");
    ASSERT_EQ(output.events.size(), 4u);
    const std::string prefix = "oc:" + std::to_string(kCutoff + 9) + ":anthropic:claude-opus-4:";
    EXPECT_EQ(output.events[0].key, prefix + "1:7:3:0:0:0");
    EXPECT_EQ(output.events[1].key, prefix + "2:7:3:0:0:0");
    EXPECT_EQ(output.events[2].key, output.events[0].key);
    EXPECT_EQ(output.events[3].key, output.events[1].key);
}

TEST(OpenCodeReaderTests, ImplausibleCountsWarnAndAbsentCountsAreZero) {
    TempDir dir;
    OpenCodeDb db(dir / "opencode.db");
    db.session("s1");
    db.step("s1", "neg", kCutoff, tokens(-1, 5));
    db.step("s1", "big", kCutoff, tokens(1000000000001, 5));
    db.step("s1", "frac", kCutoff, {{"input", 1.5}, {"output", 2}});
    db.step("s1", "max", kCutoff, tokens(1000000000000, 5));
    db.step("s1", "float", kCutoff, {{"output", 4.0}});

    ParserOutput output = select(dir / "opencode.db");
    ASSERT_EQ(output.events.size(), 2u);
    EXPECT_EQ(output.events[0].input, 0u);  // pfloat sorts before pmax
    EXPECT_EQ(output.events[0].output, 4u);
    EXPECT_EQ(output.events[1].input, 1000000000000u);
    EXPECT_EQ(output.warnings,
              (std::vector<std::string>{"step pbig: implausible token count", "step pfrac: implausible token count",
                                        "step pneg: implausible token count"}));
}

TEST(OpenCodeSelectionTests, UnreadableSessionIsSkippedAndRetried) {
    TempDir dir;
    OpenCodeDb db(dir / "opencode.db");
    db.session("good");
    db.session("bad");
    db.step("good", "g", kCutoff, tokens(1, 1));
    db.step("bad", "b1", kCutoff, tokens(1, 1));
    db.step("bad", "b2", kCutoff + 1, {{"input", "12"}, {"output", 1}});  // a count stored as text
    db.session("broken");
    db.message("mx", "broken", kCutoff, json::object());
    db.run("INSERT INTO part(id, message_id, session_id, time_created, data) VALUES('px', 'mx', 'broken', 1, '{oops')",
           {});

    const json state = {{"sessions", {{"bad", "1:1:0"}, {"good", "0:0:0"}}}};
    auto result = opencode::select_sessions(dir / "opencode.db", state);
    ASSERT_TRUE(result.ok()) << result.error().message;
    const ParserOutput& output = *result;
    ASSERT_EQ(output.events.size(), 1u);
    EXPECT_EQ(output.events[0].session_id, "good");
    ASSERT_EQ(output.warnings.size(), 2u);
    EXPECT_EQ(output.warnings[0].rfind("session bad: Invalid column type Text", 0), 0u) << output.warnings[0];
    EXPECT_EQ(output.warnings[1].rfind("session broken: ", 0), 0u) << output.warnings[1];
    EXPECT_FALSE(output.new_state["sessions"].contains("broken"));
    EXPECT_EQ(output.new_state["sessions"]["bad"], "1:1:0");
    EXPECT_EQ(output.new_state["sessions"]["good"], "1:1:" + std::to_string(kCutoff));

    // Without an earlier fingerprint the session stays unrecorded, so it is selected again.
    ParserOutput fresh = select(dir / "opencode.db");
    EXPECT_FALSE(fresh.new_state["sessions"].contains("bad"));
    EXPECT_TRUE(fresh.new_state["sessions"].contains("good"));
}

TEST(OpenCodeSelectionTests, WholeDatabaseFaultsAreErrors) {
    TempDir dir;
    EXPECT_FALSE(opencode::select_sessions(dir / "missing.db", nullptr).ok());

    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "odd.db").c_str(), &raw), SQLITE_OK);
        sqlite3_exec(
            raw,
            "CREATE TABLE session (id TEXT, parent_id TEXT, directory TEXT, version TEXT, time_created INTEGER);"
            "CREATE TABLE message (id TEXT, session_id TEXT, time_created INTEGER, data TEXT);"
            "CREATE TABLE part (id TEXT, message_id TEXT, session_id TEXT, time_created INTEGER);"
            "INSERT INTO session VALUES ('s', NULL, NULL, '1.4.0', 0);"
            "INSERT INTO message VALUES ('m', 's', 1, '{}');"
            "INSERT INTO part VALUES ('p', 'm', 's', 1);",
            nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    // The part table has no data column: every session would fail alike.
    EXPECT_FALSE(opencode::select_sessions(dir / "odd.db", nullptr).ok());
}

TEST(OpenCodeSelectionTests, NotAnOpenCodeDatabaseKeepsTheOldState) {
    TempDir dir;
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "other.db").c_str(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "CREATE TABLE session (id TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    testing::writeFile(dir / "garbage.db", std::string(4096, 'x'));
    const json state = {{"sessions", {{"x", "1:1:1"}}}};
    for (const char* name : {"other.db", "garbage.db"}) {
        ParserOutput output = select(dir / name, state);
        EXPECT_EQ(output.warnings, std::vector<std::string>{"not an OpenCode database"}) << name;
        EXPECT_EQ(output.new_state, state);
        EXPECT_TRUE(output.events.empty());
    }
}

TEST(OpenCodeSelectionTests, OnlyChangedSessionsAreReadAgain) {
    TempDir dir;
    OpenCodeDb db(dir / "opencode.db", /*wal=*/true);
    db.session("a", "1.4.0", std::nullopt, "/w", 20);
    db.session("b", "1.4.0", std::nullopt, "/w", 10);
    db.session("c", "1.4.0", std::nullopt, "/w", 10);
    for (const char* s : {"a", "b", "c"}) db.step(s, s, kCutoff + 1, tokens(1, 1));
    // Rows of a session the session table does not list: recorded, never read.
    db.step("ghost", "ghost", kCutoff + 1, tokens(1, 1));

    ParserOutput first = select(dir / "opencode.db");
    ASSERT_EQ(first.events.size(), 3u);
    EXPECT_EQ(first.events[0].session_id, "b");  // oldest first, then by id
    EXPECT_EQ(first.events[1].session_id, "c");
    EXPECT_EQ(first.events[2].session_id, "a");
    EXPECT_TRUE(first.new_state["sessions"].contains("ghost"));

    // A write that touches no counted row (only the write-ahead log changes).
    const auto walSize = std::filesystem::file_size(dir / "opencode.db-wal");
    db.exec("UPDATE session SET title = 'renamed' WHERE id = 'a'");
    EXPECT_GT(std::filesystem::file_size(dir / "opencode.db-wal"), walSize);
    ParserOutput second = select(dir / "opencode.db", first.new_state);
    EXPECT_TRUE(second.events.empty());
    EXPECT_EQ(second.new_state, first.new_state);

    // Same counts, newer message time: read again.
    db.exec("UPDATE message SET time_created = time_created + 1 WHERE session_id = 'c'");
    ParserOutput third = select(dir / "opencode.db", second.new_state);
    ASSERT_EQ(third.events.size(), 1u);
    EXPECT_EQ(third.events[0].session_id, "c");
}

TEST(OpenCodeIngestTests, WriteAheadLogChangeAloneReadsNoSessionAgain) {
    TempDir dir;
    auto store = testing::openStore(dir / "usage.db");
    ASSERT_TRUE(store);
    const auto path = dir / "opencode.db";
    OpenCodeDb db(path, /*wal=*/true);
    db.session("s1");
    db.step("s1", "1", kCutoff + 1, tokens(10, 2));
    auto ingest = [&] { return ingest::ingest_file(*store, path, "id", ParserKind::opencode_db); };
    const char* stateQuery = "SELECT state FROM file_checkpoint";

    IngestOutcome first = ingest();
    ASSERT_EQ(first.kind, IngestOutcome::Kind::ingested) << first.message;
    EXPECT_EQ(first.items, 1u);
    const std::string state = testing::rawRows(store->handle(), stateQuery);

    db.exec("UPDATE session SET title = 'renamed'");
    IngestOutcome second = ingest();
    ASSERT_EQ(second.kind, IngestOutcome::Kind::ingested) << second.message;
    EXPECT_EQ(second.items, 0u);
    EXPECT_EQ(testing::rawRows(store->handle(), stateQuery), state);
    EXPECT_EQ(ingest().kind, IngestOutcome::Kind::unchanged);

    db.step("s1", "2", kCutoff + 2, tokens(5, 1));
    IngestOutcome third = ingest();
    EXPECT_EQ(third.items, 2u);  // the changed session is read whole; the merge keeps one row per step
    EXPECT_EQ(testing::rawInt(store->handle(), "SELECT count(*) FROM usage_event WHERE source = 'opencode_db'"), 2);
}

}  // namespace
}  // namespace tallyloom
