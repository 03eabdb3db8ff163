#include "countwell/tallyloom-core/cycle/SnapshotCycle.h"
#include "countwell/tallyloom-core/pricing/PricingTable.h"
#include "countwell/tallyloom-core/store/UsageStore.h"

#include "CliTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace fs = std::filesystem;
using namespace tallyloom;
using Json = nlohmann::ordered_json;

namespace {

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// An ISO time inside the current UTC day, at most a second ago.
std::string timestamp_today() {
    const int64_t now = now_ms();
    const int64_t ts = now - std::min<int64_t>(1000, now % 86400000);
    const time_t seconds = static_cast<time_t>(ts / 1000);
    tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return std::string(text) + "." + std::to_string(1000 + ts % 1000).substr(1) + "Z";
}

// One Claude Code assistant line.
std::string assistant_line(const std::string& id, const std::string& model, int64_t input, const std::string& cwd) {
    Json line = {{"type", "assistant"},
                 {"timestamp", timestamp_today()},
                 {"sessionId", "s-1"},
                 {"cwd", cwd},
                 {"message", {{"id", id}, {"model", model}, {"usage", {{"input_tokens", input}}}}}};
    return line.dump() + "\n";
}

class CycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = open_usage_store(tmp / "usage.db");
        ASSERT_TRUE(opened) << opened.error().message;
        store = std::move(opened).value();
        environment.read_env = [this] {
            ToolEnv env;
            env.set_home(home);
            return env;
        };
        environment.report_failure = [this](const SourceFile& file, std::string_view reason) {
            reports.push_back(file.path.filename().string() + ": " + std::string(reason));
        };
    }

    Result<Json> cycle(std::string_view period = "today") {
        return SnapshotCycle::build_snapshot(*store, table, period, Json::array(), environment);
    }

    int64_t count(const std::string& sql) {
        auto n = store->queryRow<int64_t>(sql, {}, [](Statement& s) -> Result<int64_t> { return s.columnInt64(0); });
        return n && *n ? **n : -1;
    }

    cwtest::TempDir tmp;
    fs::path home = tmp / "home";
    std::unique_ptr<UsageStore> store;
    const PricingTable table = PricingTable::load_bundled();
    SnapshotCycle::Environment environment;
    std::vector<std::string> reports;
};

TEST_F(CycleTest, AnUnknownPeriodFailsBeforeAnythingIsRead) {
    cwtest::write_file(home / ".claude/projects/p/s.jsonl", assistant_line("m1", "claude-opus-4-6", 10, "/w"));
    int ingestCalls = 0;
    environment.ingest_file = [&](UsageStore&, const SourceFile&) {
        ++ingestCalls;
        return IngestOutcome::unchanged();
    };
    for (const char* period : {"Today", "30D", "90d", "", " today"}) {
        auto result = cycle(period);
        ASSERT_FALSE(result) << period;
        EXPECT_EQ(result.error().message, "unknown period " + std::string(period));
    }
    EXPECT_EQ(ingestCalls, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM file_checkpoint"), 0);
}

TEST_F(CycleTest, FailingFilesAreReportedAndSkippedWhileTheCycleGoesOn) {
    for (const char* name : {"a.jsonl", "b.jsonl", "c.jsonl"})
        cwtest::write_file(home / ".claude/projects/p" / name, assistant_line(name, "claude-opus-4-6", 10, "/w"));
    environment.ingest_file = [](UsageStore&, const SourceFile& file) -> IngestOutcome {
        if (file.path.filename() == "a.jsonl") throw std::runtime_error("reader fault");
        if (file.path.filename() == "b.jsonl") return IngestOutcome::failed("read error: boom");
        return IngestOutcome::unchanged();
    };
    for (int round = 0; round < 2; ++round) {
        auto snapshot = cycle();
        ASSERT_TRUE(snapshot) << snapshot.error().message;
        EXPECT_EQ((*snapshot)["sources"][0], Json({{"id", "claude_code"}, {"found", true}, {"files", 3}}));
        EXPECT_EQ((*snapshot)["new_events"], 0);
        EXPECT_EQ(snapshot->dump().find("boom"), std::string::npos) << "failures stay out of the snapshot";
    }
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports, (std::vector<std::string>{"a.jsonl: the parser stopped on unexpected data",
                                                 "a.jsonl: the parser stopped on unexpected data",
                                                 "b.jsonl: read error: boom", "b.jsonl: read error: boom"}));
}

TEST_F(CycleTest, UnreferencedProjectsGoOnlyAfterACycleThatIngested) {
    ASSERT_TRUE(store->execute("INSERT INTO project(path, name) VALUES('/orphan', 'orphan')"));
    cwtest::write_file(home / ".claude/projects/p/s.jsonl", "{}\n");
    IngestOutcome next = IngestOutcome::unchanged();
    environment.ingest_file = [&](UsageStore&, const SourceFile&) { return next; };

    ASSERT_TRUE(cycle());
    EXPECT_EQ(count("SELECT COUNT(*) FROM project"), 1);
    next = IngestOutcome::ingested({}, 0, 0);
    ASSERT_TRUE(cycle());
    EXPECT_EQ(count("SELECT COUNT(*) FROM project"), 0);
}

TEST_F(CycleTest, IngestsNewEventsOnceAndASummaryErrorFailsTheCycleAfterTheIngest) {
    const fs::path log = home / ".claude/projects/p/s.jsonl";
    cwtest::write_file(
        log, assistant_line("m1", "claude-opus-4-6", 100, "/w") + assistant_line("m2", "claude-opus-4-6", 200, "/w"));
    auto first = cycle("7d");
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ((*first)["new_events"], 2);
    EXPECT_EQ((*first)["totals"]["tokens"], 300);
    EXPECT_TRUE(reports.empty());

    cwtest::append_file(log, assistant_line("m3", "claude-opus-4-6", 300, "/w"));
    store->setFaultHookForTesting([](std::string_view sql) -> std::optional<std::string> {
        if (sql.find("FROM usage_event u") != std::string_view::npos) return std::string("disk I/O error");
        return std::nullopt;
    });
    auto failed = cycle("7d");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "disk I/O error");
    EXPECT_EQ(count("SELECT COUNT(*) FROM usage_event"), 3) << "the ingest run stays committed";

    store->setFaultHookForTesting({});
    auto again = cycle("7d");
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ((*again)["new_events"], 0);
    EXPECT_EQ((*again)["totals"]["tokens"], 600);
}

class CycleProgramTest : public ::testing::Test {
protected:
    std::map<std::string, std::string> env() const { return {{"HOME", home.string()}, {"TZ", "UTC"}}; }
    std::vector<std::string> args(const std::string& command, const std::string& period = "today") const {
        return {command, "--db", (tmp / "state/usage.db").string(), "--period", period};
    }

    cwtest::TempDir tmp;
    fs::path home = tmp / "home";
};

TEST_F(CycleProgramTest, SnapshotOfOneMillionInputTokens) {
    cwtest::write_file(home / ".claude/projects/-work-app/s.jsonl",
                       assistant_line("msg_1", "claude-opus-4-6", 1000000, "/work/app"));
    const auto first = cwtest::run_countwell(args("snapshot"), env());
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    ASSERT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1);
    const Json line = Json::parse(first.out);

    std::vector<std::string> keys;
    for (const auto& [key, value] : line.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"schema_version", "type", "generated_ms", "period", "totals", "previous",
                                              "by_tool", "by_model", "by_project", "by_accuracy", "limits", "sources",
                                              "new_events", "live", "pricing_as_of"}));
    EXPECT_EQ(line["schema_version"], 1);
    EXPECT_EQ(line["type"], "snapshot");
    EXPECT_EQ(line["period"], "today");
    EXPECT_EQ(line["totals"].dump(),
              R"({"tokens":1000000,"cost_usd":5.0,"events":1,"unpriced_events":0,"cache_savings_usd":0.0})");
    EXPECT_EQ(line["previous"].dump(), R"({"tokens":0,"cost_usd":0.0})");
    EXPECT_EQ(line["by_tool"].dump(),
              R"([{"key":"claude_code","label":"claude_code","tokens":1000000,"cost_usd":5.0,"events":1}])");
    EXPECT_EQ(line["by_model"].dump(),
              R"([{"key":"claude-opus-4-6","label":"claude-opus-4-6","tokens":1000000,"cost_usd":5.0,"events":1}])");
    ASSERT_EQ(line["by_project"].size(), 1u);
    EXPECT_NE(line["by_project"][0]["key"], "none");
    EXPECT_EQ(line["by_project"][0]["label"], "app");
    EXPECT_EQ(line["by_project"][0]["tokens"], 1000000);
    EXPECT_EQ(line["by_accuracy"].dump(), R"({"exact":1})");
    EXPECT_EQ(line["limits"], Json::array());
    EXPECT_EQ(line["sources"].dump(),
              R"([{"id":"claude_code","found":true,"files":1},{"id":"cowork","found":false,"files":0},)"
              R"({"id":"claude_desktop","found":false,"files":0},{"id":"codex","found":false,"files":0},)"
              R"({"id":"antigravity","found":false,"files":0},{"id":"opencode","found":false,"files":0},)"
              R"({"id":"chatgpt_desktop","found":false,"files":0}])");
    EXPECT_EQ(line["new_events"], 1);
    EXPECT_EQ(line["live"], Json::array());
    EXPECT_EQ(line["pricing_as_of"], "2026-10-28");
    const int64_t generated = line["generated_ms"];
    EXPECT_LE(std::abs(generated - now_ms()), 60000);

    const auto second = cwtest::run_countwell(args("snapshot"), env());
    ASSERT_EQ(second.exit_code, 0) << second.out << second.err;
    const Json again = Json::parse(second.out);
    EXPECT_EQ(again["new_events"], 0);
    EXPECT_EQ(again["totals"], line["totals"]);
}

TEST_F(CycleProgramTest, SnapshotWithAnUnknownPeriodExitsOne) {
    const auto result = cwtest::run_countwell(args("snapshot", "90d"), env());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "{\"schema_version\":1,\"type\":\"error\",\"message\":\"unknown period 90d\"}\n");
}

TEST_F(CycleProgramTest, WatchRunsACycleForEachRefreshAndEndsWithItsInput) {
    const fs::path log = home / ".claude/projects/p/s.jsonl";
    cwtest::write_file(log, assistant_line("m1", "claude-opus-4-6", 10, "/w"));
    cwtest::Program program(args("watch"), env());
    auto line = program.read_line();
    ASSERT_TRUE(line);
    EXPECT_EQ(Json::parse(*line)["new_events"], 1);

    cwtest::append_file(log, assistant_line("m2", "claude-opus-4-6", 20, "/w"));
    program.write_input("  refresh \r\n");
    line = program.read_line(5000);  // well inside the 60-second wait: only the refresh explains it
    ASSERT_TRUE(line);
    EXPECT_EQ(Json::parse(*line)["new_events"], 1);
    EXPECT_EQ(Json::parse(*line)["totals"]["tokens"], 30);

    program.write_input("refresh");  // no line feed: still a line at end of input
    program.close_input();
    line = program.read_line();
    ASSERT_TRUE(line);
    EXPECT_EQ(Json::parse(*line)["new_events"], 0);
    const int status = program.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(program.rest_of_output(), "");
}

TEST_F(CycleProgramTest, WatchKeepsRunningThroughFailingCycles) {
    cwtest::Program program(args("watch", "Today"), env());
    const std::string expected = "{\"schema_version\":1,\"type\":\"error\",\"message\":\"unknown period Today\"}";
    EXPECT_EQ(program.read_line(), expected);
    program.write_input("refresh\nrefresh\n");
    EXPECT_EQ(program.read_line(5000), expected);
    EXPECT_EQ(program.read_line(5000), expected);
    program.close_input();
    const int status = program.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A value of the wrong storage class fails the snapshot with the store's
// error, in a column the analytics price as in one they skip. (A TEXT column
// turns numbers into text as they are stored; only a blob is wrong there.)
TEST_F(CycleProgramTest, AWrongStorageClassInAnyColumnOfARowFailsTheSnapshot) {
    struct Case {
        const char* column;
        const char* value;
    };
    const Case cases[] = {
        {"input", "'lots'"}, {"reasoning", "'lots'"}, {"reasoning", "1.5"},
        {"client", "x'07'"}, {"session_id", "x'07'"}, {"branch", "x'07'"},
        {"agent", "x'00'"},  {"thread_id", "x'07'"},  {"owner", "x'07'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const fs::path db = tmp / "state/usage.db";
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix);
        {
            auto opened = open_usage_store(db);
            ASSERT_TRUE(opened) << opened.error().message;
            const std::string ts = std::to_string(now_ms() - 1000);
            ASSERT_TRUE(
                (*opened)->execute("INSERT INTO usage_event(key, ts_ms, tool, model, input, accuracy, source) "
                                   "VALUES('good', " +
                                   ts + ", 'claude_code', 'm', 5, 'exact', 's')"));
            const Status bad = (*opened)->execute(
                "INSERT INTO usage_event(key, ts_ms, tool, model, accuracy, source, " + std::string(c.column) +
                ") VALUES('bad', " + ts + ", 'claude_code', 'm', 'exact', 's', " + c.value + ")");
            ASSERT_TRUE(bad) << bad.error().message;
        }
        const auto result = cwtest::run_countwell(args("snapshot"), env());
        EXPECT_EQ(result.exit_code, 1) << result.out;
        ASSERT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
        const Json line = Json::parse(result.out);
        ASSERT_EQ(line.value("type", ""), "error");
        const std::string message = line.value("message", "");
        EXPECT_EQ(message.rfind("Invalid column type ", 0), 0u) << message;
        EXPECT_NE(message.find(std::string("name: ") + c.column), std::string::npos) << message;
    }
}

}  // namespace
