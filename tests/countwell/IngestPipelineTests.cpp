// The ingest pipeline (readers ahead on threads, one writer in file order)
// against the one-file driver, on a generated home with Claude Code, Codex
// and OpenCode data; and the store's log-write gathering under concurrent
// readers, refused writes and kills.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "countwell/tallyloom-core/cycle/SnapshotCycle.h"
#include "countwell/tallyloom-core/ingest/IngestPipeline.h"
#include "countwell/tallyloom-core/pricing/PricingTable.h"
#include "countwell/tallyloom-core/sources/OpenCodeSessionReader.h"
#include "countwell/tallyloom-core/sources/SourceDiscovery.h"
#include "countwell/tallyloom-core/store/GatheringVfs.h"
#include "countwell/tallyloom-core/store/StoreQueries.h"
#include "tests/countwell/StoreTestSupport.h"

namespace tallyloom {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TempDir;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Claude Code lines: one response with a tool call, and the call's result.
std::string claudeResponse(const std::string& session, const std::string& cwd, const std::string& id, int64_t ts,
                           int output) {
    return R"({"type":"assistant","timestamp":")" + testing::isoUtc(ts) + R"(","sessionId":")" + session +
           R"(","cwd":")" + cwd + R"(","requestId":"req_)" + id + R"(","message":{"id":"msg_)" + id +
           R"(","model":"claude-opus-4-6","usage":{"input_tokens":)" + std::to_string(output % 97 + 1) +
           R"(,"cache_read_input_tokens":)" + std::to_string(output * 3) + R"(,"output_tokens":)" +
           std::to_string(output) + R"(},"content":[{"type":"tool_use","id":"toolu_)" + id +
           R"(","name":"Bash","input":{}}]}})" + "\n";
}

std::string claudeResult(const std::string& session, const std::string& id, int64_t ts, bool failed) {
    return R"({"type":"user","timestamp":")" + testing::isoUtc(ts) + R"(","sessionId":")" + session +
           R"(","message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"toolu_)" + id +
           R"(","is_error":)" + (failed ? "true" : "false") + "}]}}\n";
}

// `responses` responses of one session, the first at `ts`, a minute apart.
std::string claudeSession(const std::string& session, const std::string& cwd, int first, int responses, int64_t ts) {
    std::string text;
    for (int i = first; i < first + responses; ++i) {
        const std::string id = session + "_" + std::to_string(i);
        text += claudeResponse(session, cwd, id, ts + int64_t(i) * 60000, 10 + i % 500);
        if (i % 3 == 0) text += claudeResult(session, id, ts + int64_t(i) * 60000 + 500, i % 7 == 0);
    }
    if (first == 0) text += "{\"type\":\"assistant\",\"message\":\n";  // a malformed line: one warning
    return text;
}

std::string codexLine(const char* type, int64_t ts, const json& payload) {
    return json{{"timestamp", testing::isoUtc(ts)}, {"type", type}, {"payload", payload}}.dump() + "\n";
}

// A Codex rollout of `turns` token counts with a growing running total.
std::string codexRollout(const std::string& id, int first, int turns, int64_t ts) {
    std::string text;
    if (first == 0) {
        text += codexLine(
            "session_meta", ts,
            {{"id", id}, {"timestamp", testing::isoUtc(ts)}, {"cwd", "/work/codex-app"}, {"originator", "codex_cli"}});
        text += codexLine("turn_context", ts, {{"model", "gpt-5-codex"}, {"cwd", "/work/codex-app"}});
    }
    for (int i = first; i < first + turns; ++i) {
        const int64_t total = int64_t(i + 1) * 1000;
        auto usage = [](int64_t input, int64_t output) {
            return json{{"input_tokens", input},
                        {"cached_input_tokens", input / 2},
                        {"output_tokens", output},
                        {"reasoning_output_tokens", output / 4}};
        };
        text += codexLine(
            "event_msg", ts + int64_t(i) * 30000,
            {{"type", "token_count"},
             {"info", {{"total_token_usage", usage(total, total / 10)}, {"last_token_usage", usage(1000, 100)}}}});
    }
    return text;
}

// An OpenCode database with `sessions` sessions of three steps each.
void writeOpenCodeDb(const fs::path& path, int sessions, int64_t ts) {
    fs::create_directories(path.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    testing::rawExec(db,
                     "CREATE TABLE IF NOT EXISTS session (id TEXT PRIMARY KEY, parent_id TEXT, directory TEXT, "
                     "version TEXT, time_created INTEGER, title TEXT);"
                     "CREATE TABLE IF NOT EXISTS message (id TEXT PRIMARY KEY, session_id TEXT, time_created INTEGER, "
                     "data TEXT);"
                     "CREATE TABLE IF NOT EXISTS part (id TEXT PRIMARY KEY, message_id TEXT, session_id TEXT, "
                     "time_created INTEGER, data TEXT);");
    const int64_t created = std::max(ts, opencode::kCountedSinceMs);
    for (int s = 0; s < sessions; ++s) {
        const std::string id = "ses" + std::to_string(s);
        testing::rawExec(db, "INSERT OR IGNORE INTO session(id, directory, version, time_created) VALUES('" + id +
                                 "', '/work/oc-app', '1.4.0', " + std::to_string(created) + ")");
        for (int m = 0; m < 3; ++m) {
            const std::string mid = id + "m" + std::to_string(m);
            const int64_t at = created + s * 1000 + m;
            const json message = {
                {"providerID", "anthropic"}, {"modelID", "claude-sonnet-4.5"}, {"time", {{"created", at}}}};
            const json part = {
                {"type", "step-finish"},
                {"tokens",
                 {{"input", 100 + m}, {"output", 20}, {"reasoning", 0}, {"cache", {{"read", 5}, {"write", 0}}}}}};
            testing::rawExec(db, "INSERT OR IGNORE INTO message(id, session_id, time_created, data) VALUES('" + mid +
                                     "', '" + id + "', " + std::to_string(at) + ", '" + message.dump() + "')");
            testing::rawExec(
                db, "INSERT OR IGNORE INTO part(id, message_id, session_id, time_created, data) VALUES('p" + mid +
                        "', '" + mid + "', '" + id + "', " + std::to_string(at) + ", '" + part.dump() + "')");
        }
    }
    sqlite3_close(db);
}

// A home with the three kinds of source: small Claude Code sessions around
// one that takes three batches, Codex rollouts and an OpenCode database.
class MixedHome {
public:
    // An event and its tool call per response and a result for every third: 21,000
    // items, so three batches of at most 10,000.
    static constexpr int kBigResponses = 9000;

    explicit MixedHome(int smallLogs = 24) {
        for (int i = 0; i < smallLogs; ++i) {
            const std::string session = "s" + std::to_string(i);
            writeFile(claudeLog(i), claudeSession(session, "/work/app-" + std::to_string(i % 5) + "/src", 0, 20 + i * 7,
                                                  m_t0 + i * 3600000));
        }
        writeFile(bigLog(), claudeSession("big", "/work/big", 0, kBigResponses, m_t0));
        for (int i = 0; i < 3; ++i) writeFile(codexLog(i), codexRollout(codexId(i), 0, 40 + i * 10, m_t0 + i * 60000));
        writeOpenCodeDb(openCodeDb(), 4, m_t0);
    }

    // More data at the end of some files.
    void grow() {
        writeFile(claudeLog(3), claudeSession("s3", "/work/app-3/src", 100, 15, m_t0 + 3 * 3600000), true);
        writeFile(bigLog(), claudeSession("big", "/work/big", kBigResponses, 40, m_t0), true);
        writeFile(codexLog(1), codexRollout(codexId(1), 50, 5, m_t0 + 60000), true);
        writeOpenCodeDb(openCodeDb(), 6, m_t0);
    }

    ToolEnv env() const {
        ToolEnv env;
        env.set_home(m_home);
        return env;
    }
    std::vector<SourceFile> files() const { return SourceDiscovery::discover_sources(env()); }

    fs::path claudeLog(int i) const {
        return m_home / ".claude/projects" / ("-work-app-" + std::to_string(i % 5)) /
               ("s" + std::to_string(i) + ".jsonl");
    }
    fs::path bigLog() const { return m_home / ".claude/projects/-work-big/big.jsonl"; }
    fs::path codexLog(int i) const {
        return m_home / ".codex/sessions/2026/01/02" / ("rollout-2026-01-02T10-00-00-" + codexId(i) + ".jsonl");
    }
    static std::string codexId(int i) { return "0000000" + std::to_string(i) + "-1111-2222-3333-444444444444"; }
    fs::path openCodeDb() const { return m_home / ".local/share/opencode/opencode.db"; }

private:
    static void writeFile(const fs::path& path, const std::string& text, bool append = false) {
        testing::writeFile(path, text, append);
    }

    TempDir m_dir;
    fs::path m_home = m_dir / "home";
    // Six and a half days ago: the large log's responses, a minute apart, end
    // six hours ago, so none lies in the future (the store drops those, and
    // which ones would depend on when each run reads them), and every row
    // stays inside a 7-day window for half a day.
    int64_t m_t0 = nowMs() - 13 * 86400000LL / 2;
};

using ReaderFactory = std::function<ingest::Reader(ParserKind)>;

// The one-file driver over the files in order, as the cycle ran it before:
// a reader that throws fails its file with the parser-stopped text.
std::vector<IngestOutcome> ingestOneByOne(UsageStore& store, const std::vector<SourceFile>& files,
                                          const ReaderFactory& readers = {}) {
    std::vector<IngestOutcome> outcomes;
    for (const SourceFile& file : files) {
        try {
            outcomes.push_back(ingest::ingest_file_with(store, file.path, file.file_id, file.kind,
                                                        readers ? readers(file.kind) : ingest::reader_for(file.kind)));
        } catch (...) {
            outcomes.push_back(IngestOutcome::failed(std::string(ingest::kParserStopped)));
        }
    }
    return outcomes;
}

std::string describe(const std::vector<IngestOutcome>& outcomes) {
    std::string text;
    for (const IngestOutcome& o : outcomes) {
        text += std::to_string(int(o.kind)) + "|" + o.message + "|" + std::to_string(o.warning_count) + "|" +
                std::to_string(o.items);
        for (const std::string& w : o.warnings) text += "|" + w;
        text += "\n";
    }
    return text;
}

// Every table, with the checkpoints but the time they were written.
std::string dumpWithCheckpoints(UsageStore& store) {
    return testing::dumpStore(store.handle()) + "== file_checkpoint\n" +
           testing::rawRows(store.handle(),
                            "SELECT path, file_id, parser, size, mtime_ms, offset, state, warnings, "
                            "last_warning FROM file_checkpoint ORDER BY path");
}

std::unique_ptr<UsageStore> freshStore(const fs::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
    return testing::openStore(path);
}

TEST(IngestPipeline, LeavesTheStoreAndSnapshotOfTheOneFileDriverAtAnyThreadCount) {
    MixedHome home;
    TempDir dir;
    const PricingTable table = PricingTable::load_bundled();
    SnapshotCycle::Environment environment;
    environment.read_env = [&] { return home.env(); };
    environment.report_failure = [](const SourceFile&, std::string_view) {};
    auto lineWithoutTime = [](Result<OutputLine::Json> line) {
        EXPECT_TRUE(line) << (line ? "" : line.error().message);
        if (!line) return std::string();
        line->erase("generated_ms");
        return line->dump();
    };

    // The reference: every file through the one-file driver, twice (the
    // second time after the files grew, resuming from the checkpoints).
    auto reference = freshStore(dir / "reference.db");
    SnapshotCycle::Environment oneByOne = environment;
    oneByOne.ingest_file = [](UsageStore& store, const SourceFile& file) {
        return ingest::ingest_file(store, file.path, file.file_id, file.kind);
    };
    const std::vector<SourceFile> files = home.files();
    ASSERT_EQ(files.size(), 29u);
    const std::vector<IngestOutcome> referenceOutcomes = ingestOneByOne(*reference, files);
    const std::string outcomes = describe(referenceOutcomes);
    const std::string dump = dumpWithCheckpoints(*reference);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(referenceOutcomes[i].kind, IngestOutcome::Kind::ingested) << files[i].path;
        if (files[i].path == home.bigLog()) {
            EXPECT_GT(referenceOutcomes[i].items, 20000u) << "three batches";
        }
    }

    std::unique_ptr<UsageStore> store;
    for (unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        store.reset();  // closed before its files are removed
        store = freshStore(dir / "parallel.db");
        ingest::PipelineOptions options;
        options.threads = threads;
        EXPECT_EQ(describe(ingest::ingest_files(*store, files, options)), outcomes);
        EXPECT_EQ(dumpWithCheckpoints(*store), dump);
    }

    // Whole cycles over the stores ingested so far (eight threads on one
    // side): first with nothing new, then after the files grew. The same
    // store and the same snapshot line.
    SnapshotCycle::Environment parallel = environment;
    parallel.pipeline.threads = 8;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) home.grow();
        const std::string want = lineWithoutTime(
            SnapshotCycle::build_snapshot(*reference, table, "7d", OutputLine::Json::array(), oneByOne));
        EXPECT_EQ(
            lineWithoutTime(SnapshotCycle::build_snapshot(*store, table, "7d", OutputLine::Json::array(), parallel)),
            want);
        EXPECT_EQ(dumpWithCheckpoints(*store), dumpWithCheckpoints(*reference));
        const json line = json::parse(want, nullptr, false);
        ASSERT_TRUE(line.is_object() && line.contains("new_events")) << want;
        EXPECT_EQ(line["new_events"].get<int64_t>() > 0, round == 1) << want;
    }
}

TEST(IngestPipeline, AFaultInTheThirdBatchOfAFileLeavesWhatTheOneFileDriverLeaves) {
    MixedHome home(8);
    TempDir dir;
    const std::vector<SourceFile> files = home.files();
    const auto big =
        std::find_if(files.begin(), files.end(), [&](const SourceFile& f) { return f.path == home.bigLog(); });
    ASSERT_NE(big, files.end());
    // Every file before the large one is written in one transaction, with
    // one checkpoint upsert.
    const int upsertsBeforeFault = int(big - files.begin()) + 2;

    struct Case {
        const char* name;
        bool storeFault;
        std::function<Result<ParserOutput>()> readerFault;
        std::string message;
    };
    const Case cases[] = {
        {"a write fails", true, nullptr, "disk I/O error"},
        {"the reader fails", false, [] { return Result<ParserOutput>(Error{"read error: gone"}); }, "read error: gone"},
        {"the reader throws", false, []() -> Result<ParserOutput> { throw std::runtime_error("bad data"); },
         std::string(ingest::kParserStopped)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third call of the large file's reader, or the first event
        // written by its third transaction, fails.
        auto readers = [&]() -> ReaderFactory {
            if (!c.readerFault) return {};
            auto calls = std::make_shared<std::atomic<int>>(0);
            const fs::path victim = home.bigLog();
            auto fault = c.readerFault;
            return [=](ParserKind kind) -> ingest::Reader {
                ingest::Reader real = ingest::reader_for(kind);
                return [=](const fs::path& path, uint64_t start, const json& state) {
                    if (path == victim && ++*calls == 3) return fault();
                    return real(path, start, state);
                };
            };
        };
        auto storeFault = [&](UsageStore& store) {
            if (!c.storeFault) return;
            auto upserts = std::make_shared<int>(0);
            store.setFaultHookForTesting([=](std::string_view sql) -> std::optional<std::string> {
                if (sql.rfind("INSERT INTO file_checkpoint", 0) == 0) ++*upserts;
                if (*upserts == upsertsBeforeFault && sql.rfind("INSERT INTO usage_event", 0) == 0)
                    return std::string("disk I/O error");
                return std::nullopt;
            });
        };

        auto reference = freshStore(dir / "reference.db");
        storeFault(*reference);
        const std::vector<IngestOutcome> want = ingestOneByOne(*reference, files, readers());
        reference->setFaultHookForTesting({});
        const IngestOutcome& failed = want[size_t(big - files.begin())];
        ASSERT_EQ(failed.kind, IngestOutcome::Kind::failed);
        EXPECT_EQ(failed.message, c.message);
        const int64_t bigEvents =
            testing::rawInt(reference->handle(), "SELECT COUNT(*) FROM usage_event WHERE session_id = 'big'");
        EXPECT_GT(bigEvents, 0) << "the first two batches stay committed";
        EXPECT_LT(bigEvents, MixedHome::kBigResponses);

        auto store = freshStore(dir / "parallel.db");
        storeFault(*store);
        ingest::PipelineOptions options;
        options.threads = 8;
        options.reader_for = readers();
        EXPECT_EQ(describe(ingest::ingest_files(*store, files, options)), describe(want));
        store->setFaultHookForTesting({});
        EXPECT_EQ(dumpWithCheckpoints(*store), dumpWithCheckpoints(*reference));
    }
}

// Small single-batch logs of a fixed number of events each, so that every
// committed state holds a multiple of it.
constexpr int kEventsPerLog = 37;

void writeEvenLogs(const fs::path& home, int logs) {
    const int64_t t0 = nowMs() - 86400000;
    for (int i = 0; i < logs; ++i) {
        const std::string session = "even" + std::to_string(i);
        std::string text;
        for (int e = 0; e < kEventsPerLog; ++e)
            text += claudeResponse(session, "/work/even", session + "_" + std::to_string(e), t0 + i * 1000 + e, 50);
        testing::writeFile(home / ".claude/projects/-work-even" / (session + ".jsonl"), text);
    }
}

TEST(StoreLogGathering, AReaderDuringIngestSeesOnlyWholeCommits) {
    TempDir dir;
    const fs::path home = dir / "home";
    constexpr int kLogs = 60;
    writeEvenLogs(home, kLogs);
    ToolEnv env;
    env.set_home(home);
    const std::vector<SourceFile> files = SourceDiscovery::discover_sources(env);
    ASSERT_EQ(files.size(), size_t(kLogs));
    auto store = freshStore(dir / "usage.db");

    // A second connection, through the default file layer, counts rows on
    // its own thread for as long as the ingest runs; every few commits the
    // writer waits until it has counted once more.
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    int polls = 0;
    std::vector<int64_t> seen;
    std::thread reader([&] {
        sqlite3* db = nullptr;
        bool last = false;
        if (sqlite3_open_v2((dir / "usage.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open a second connection";
            std::lock_guard guard(lock);
            polls = 1 << 30;  // lets the writer go on
            changed.notify_all();
            return;
        }
        sqlite3_busy_timeout(db, 5000);
        while (!last) {
            {
                std::lock_guard guard(lock);
                last = done;  // one more count after the ingest ended
            }
            const int64_t count = testing::rawInt(db, "SELECT count(*) FROM usage_event");
            std::lock_guard guard(lock);
            seen.push_back(count);
            ++polls;
            changed.notify_all();
        }
        sqlite3_close(db);
    });
    int begins = 0;
    store->setFaultHookForTesting([&](std::string_view sql) -> std::optional<std::string> {
        if (sql == "BEGIN DEFERRED" && ++begins % 5 == 0) {
            std::unique_lock guard(lock);
            const int after = polls + 1;
            changed.wait(guard, [&] { return polls >= after; });
        }
        return std::nullopt;
    });
    ingest::PipelineOptions options;
    options.threads = 4;
    const std::vector<IngestOutcome> outcomes = ingest::ingest_files(*store, files, options);
    {
        std::lock_guard guard(lock);
        done = true;
    }
    reader.join();
    store->setFaultHookForTesting({});

    for (const IngestOutcome& outcome : outcomes) EXPECT_EQ(outcome.kind, IngestOutcome::Kind::ingested);
    ASSERT_FALSE(seen.empty());
    int64_t previous = 0;
    std::set<int64_t> distinct;
    for (int64_t count : seen) {
        EXPECT_EQ(count % kEventsPerLog, 0) << count << " rows: part of a commit";
        EXPECT_GE(count, previous) << "commits seen out of order";
        previous = count;
        distinct.insert(count);
    }
    EXPECT_EQ(seen.back(), kLogs * kEventsPerLog);
    EXPECT_GE(distinct.size(), size_t(kLogs / 5)) << "the reader counted between commits";
}

TEST(StoreLogGathering, ACommitReachesTheLogInAFewLargeWrites) {
    TempDir dir;
    const fs::path home = dir / "home";
    writeEvenLogs(home, 1);
    const fs::path log = home / ".claude/projects/-work-even/even0.jsonl";
    // Keys spread over the indexes, so the commit writes many pages, but
    // few enough rows for SQLite to keep every page in memory until it.
    constexpr int kMore = 1500;
    std::string more;
    for (int e = 0; e < kMore; ++e)
        more +=
            claudeResponse("more", "/work/more", std::to_string(uint64_t(e) * 2654435761u % 1000003), nowMs() - e, 10);
    testing::writeFile(log, more, true);

    auto store = freshStore(dir / "usage.db");
    ASSERT_NE(GatheringVfs::name(), nullptr);
    testing::rawExec(store->handle(), "PRAGMA wal_checkpoint(TRUNCATE)");
    const uint64_t writesBefore = GatheringVfs::log_write_calls();
    const IngestOutcome outcome = ingest::ingest_file(*store, log, "id", ParserKind::claude_code_jsonl);
    ASSERT_EQ(outcome.kind, IngestOutcome::Kind::ingested) << outcome.message;
    const uint64_t writes = GatheringVfs::log_write_calls() - writesBefore;

    const uintmax_t logBytes = fs::file_size(dir / "usage.db-wal");
    const uintmax_t frames = (logBytes - 32) / (4096 + 24);
    ASSERT_GT(frames, 100u) << "one commit of many pages";
    // Frames are not split across writes, so each write but the last carries
    // at least the limit less one frame; the log's header, which SQLite
    // syncs on its own, takes one more.
    EXPECT_LE(writes, logBytes / (GatheringVfs::kGatherLimit - (4096 + 24)) + 2) << frames << " frames";
    EXPECT_EQ(testing::rawInt(store->handle(), "SELECT COUNT(*) FROM usage_event"), kMore + kEventsPerLog);
}

// A log write the file system refuses fails the commit it belongs to: the
// store keeps the commits before it and stays sound.
TEST(StoreLogGathering, ARefusedWriteFailsItsCommit) {
    TempDir dir;
    const fs::path home = dir / "home";
    writeEvenLogs(home, 2);
    const fs::path first = home / ".claude/projects/-work-even/even0.jsonl";
    const fs::path second = home / ".claude/projects/-work-even/even1.jsonl";
    std::string more;
    for (int e = 0; e < 1000; ++e) more += claudeResponse("big", "/work/big", "b" + std::to_string(e), nowMs() - e, 10);
    testing::writeFile(second, more, true);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only the child meets the file size limit.
        std::signal(SIGXFSZ, SIG_IGN);
        auto opened = open_usage_store(dir / "usage.db");
        if (!opened) ::_exit(10);
        UsageStore& store = **opened;
        if (ingest::ingest_file(store, first, "a", ParserKind::claude_code_jsonl).kind != IngestOutcome::Kind::ingested)
            ::_exit(11);
        const rlimit limit{rlim_t(fs::file_size(dir / "usage.db-wal") + 64 * 1024), RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(12);
        const IngestOutcome refused = ingest::ingest_file(store, second, "b", ParserKind::claude_code_jsonl);
        if (refused.kind != IngestOutcome::Kind::failed) ::_exit(13);
        const Result<int64_t> count = store::count_usage_events(store);
        if (!count || *count != kEventsPerLog) ::_exit(14);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "usage.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(testing::rawRows(db, "PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(testing::rawInt(db, "SELECT COUNT(*) FROM usage_event"), kEventsPerLog);
    EXPECT_EQ(testing::rawRows(db, "SELECT path FROM file_checkpoint"), first.string() + "\n");
    sqlite3_close(db);
}

// An ingest of `home` into the store at `db` in a child process, as the
// program runs it; the child ends with 0 when no file failed.
pid_t startIngestChild(const fs::path& home, const fs::path& db) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    ToolEnv env;
    env.set_home(home);
    auto opened = open_usage_store(db);
    if (!opened) ::_exit(1);
    for (const IngestOutcome& outcome : ingest::ingest_files(**opened, SourceDiscovery::discover_sources(env)))
        if (outcome.kind == IngestOutcome::Kind::failed) ::_exit(2);
    ::_exit(0);
}

TEST(StoreLogGathering, KillsDuringAColdIngestNeverDamageTheStore) {
    TempDir dir;
    const fs::path home = dir / "home";
    constexpr int kLogs = 5;
    writeEvenLogs(home, kLogs);
    const fs::path db = dir / "usage.db";
    auto removeStore = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix);
    };
    auto dump = [&] {
        sqlite3* handle = nullptr;
        EXPECT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        std::string text = testing::rawRows(handle, "PRAGMA integrity_check") + testing::dumpStore(handle) +
                           testing::rawRows(handle, "SELECT path, offset FROM file_checkpoint ORDER BY path");
        sqlite3_close(handle);
        return text;
    };
    // Ingests to the end in this process, resuming where the store stands
    // (a fresh process for each re-run would only add its start-up).
    auto ingestToTheEnd = [&] {
        ToolEnv env;
        env.set_home(home);
        auto opened = open_usage_store(db);
        ASSERT_TRUE(opened) << opened.error().message;
        for (const IngestOutcome& outcome : ingest::ingest_files(**opened, SourceDiscovery::discover_sources(env)))
            EXPECT_NE(outcome.kind, IngestOutcome::Kind::failed) << outcome.message;
    };

    // The uninterrupted run, in a child as the killed ones: its length is
    // the window the kills fall in.
    removeStore();
    const auto started = std::chrono::steady_clock::now();
    const pid_t first = startIngestChild(home, db);
    ASSERT_GT(first, 0);
    int firstStatus = 0;
    ASSERT_EQ(::waitpid(first, &firstStatus, 0), first);
    const auto runMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << firstStatus;
    const std::string want = dump();
    ASSERT_EQ(want.rfind("ok\n", 0), 0u);
    ASSERT_NE(want.find("== tool_call\n"), std::string::npos);
    ASSERT_EQ(testing::rawInt(testing::openStore(db)->handle(), "SELECT COUNT(*) FROM usage_event"),
              kLogs * kEventsPerLog);

    std::mt19937 random(20261213);
    std::uniform_int_distribution<int64_t> moment(0, std::max<int64_t>(1, runMicros));
    for (int kill = 0; kill < 20; ++kill) {
        SCOPED_TRACE(kill);
        removeStore();
        const pid_t child = startIngestChild(home, db);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (fs::exists(db)) {
            sqlite3* handle = nullptr;
            ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
            EXPECT_EQ(testing::rawRows(handle, "PRAGMA integrity_check"), "ok\n");
            if (testing::rawInt(handle, "PRAGMA user_version") == UsageStore::kUserVersion) {
                const int64_t events = testing::rawInt(handle, "SELECT COUNT(*) FROM usage_event");
                EXPECT_EQ(events % kEventsPerLog, 0) << events << " rows: part of a commit";
            }
            sqlite3_close(handle);
        }
        ingestToTheEnd();
        EXPECT_EQ(dump(), want);
    }
}

}  // namespace
}  // namespace tallyloom
