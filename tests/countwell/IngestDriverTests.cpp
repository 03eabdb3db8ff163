#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "countwell/tallyloom-core/ingest/IngestDriver.h"
#include "countwell/tallyloom-core/store/StoreQueries.h"
#include "tests/countwell/StoreTestSupport.h"

using namespace tallyloom;
using namespace tallyloom::testing;
using nlohmann::json;

namespace {

// One assistant line of a Claude Code log, written out directly (the large
// backlogs below hold tens of thousands of them).
std::string assistantLine(const std::string& id, int output, const std::string& cwd = "/Users/me/work/app/src") {
    return R"({"cwd":")" + cwd + R"(","message":{"id":")" + id +
           R"(","model":"m-1","usage":{"input_tokens":3,"output_tokens":)" + std::to_string(output) +
           R"(}},"sessionId":"s1","timestamp":"2026-01-02T03:04:05Z","type":"assistant"})" + "\n";
}

class IngestDriver : public ::testing::Test {
protected:
    void SetUp() override {
        store = openStore(dir / "db/usage.db");
        ASSERT_TRUE(store);
        log = dir / "projects/-Users-me-work-app/s.jsonl";
    }

    IngestOutcome ingest(ParserKind kind = ParserKind::claude_code_jsonl, const std::string& fileId = "id-1") {
        return ingest::ingest_file(*store, log, fileId, kind);
    }
    IngestOutcome ingestWith(const ingest::Reader& reader, ParserKind kind = ParserKind::claude_code_jsonl,
                             const std::string& fileId = "id-1") {
        return ingest::ingest_file_with(*store, log, fileId, kind, reader);
    }
    std::string rows(const std::string& sql) { return rawRows(store->handle(), sql); }
    int64_t eventCount() { return *store::count_usage_events(*store); }

    TempDir dir;
    std::unique_ptr<UsageStore> store;
    std::filesystem::path log;
};

// Two full batches of 10,000 lines (one event each) and a short third.
constexpr int kBacklogLines = 20500;

struct ReaderCall {
    uint64_t start;
    json state;
};

TEST_F(IngestDriver, RepeatedLinesOfOneMessageBecomeOneEventWithTheLargestCounts) {
    writeFile(log,
              assistantLine("msg_1", 5) + assistantLine("msg_1", 9, "/Users/me/other") + assistantLine("msg_1", 7));
    IngestOutcome outcome = ingest();
    ASSERT_EQ(outcome.kind, IngestOutcome::Kind::ingested) << outcome.message;
    EXPECT_EQ(outcome.items, 3u);
    EXPECT_EQ(rows("SELECT e.key, e.output, p.path, p.name FROM usage_event e JOIN project p ON p.id = e.project_id"),
              "cc:msg_1|9|/Users/me/work/app|app\n");
    EXPECT_EQ(ingest().kind, IngestOutcome::Kind::unchanged);
}

TEST_F(IngestDriver, LargeBacklogIsWrittenInBatchesWithTheirCheckpoints) {
    std::string content;
    std::vector<size_t> lineEnds;
    for (int i = 0; i < kBacklogLines; ++i) {
        content += assistantLine("msg_" + std::to_string(i), i);
        lineEnds.push_back(content.size());
    }
    writeFile(log, content);

    // Watch each transaction start: the checkpoint then shows the previous batch.
    std::vector<std::string> checkpointsAtBegin;
    store->setFaultHookForTesting([&](std::string_view sql) -> std::optional<std::string> {
        if (sql == "BEGIN DEFERRED")
            checkpointsAtBegin.push_back(rawRows(store->handle(), "SELECT size, offset FROM file_checkpoint"));
        return std::nullopt;
    });
    IngestOutcome outcome = ingest();
    store->setFaultHookForTesting(nullptr);
    ASSERT_EQ(outcome.kind, IngestOutcome::Kind::ingested) << outcome.message;
    EXPECT_EQ(outcome.items, uint64_t(kBacklogLines));
    const std::string after1 = std::to_string(lineEnds[9999]);
    const std::string after2 = std::to_string(lineEnds[19999]);
    EXPECT_EQ(checkpointsAtBegin,
              std::vector<std::string>({"", after1 + "|" + after1 + "\n", after2 + "|" + after2 + "\n"}));
    EXPECT_EQ(rows("SELECT size, offset FROM file_checkpoint"),
              std::to_string(content.size()) + "|" + std::to_string(content.size()) + "\n");
    EXPECT_EQ(eventCount(), kBacklogLines);

    // Losing the checkpoints only costs a re-read.
    rawExec(store->handle(), "DELETE FROM file_checkpoint");
    EXPECT_EQ(ingest().kind, IngestOutcome::Kind::ingested);
    EXPECT_EQ(eventCount(), kBacklogLines);
}

TEST_F(IngestDriver, FaultInALaterBatchKeepsTheCommittedBatches) {
    std::string content;
    size_t secondBatchEnd = 0;
    for (int i = 0; i < kBacklogLines; ++i) {
        content += assistantLine("msg_" + std::to_string(i), 1);
        if (i == 19999) secondBatchEnd = content.size();
    }
    writeFile(log, content);
    int begins = 0;
    store->setFaultHookForTesting([&](std::string_view sql) -> std::optional<std::string> {
        if (sql == "BEGIN DEFERRED") ++begins;
        if (begins == 3 && sql.rfind("INSERT INTO usage_event", 0) == 0) return "disk I/O error";
        return std::nullopt;
    });
    IngestOutcome outcome = ingest();
    store->setFaultHookForTesting(nullptr);
    EXPECT_EQ(outcome.kind, IngestOutcome::Kind::failed);
    EXPECT_EQ(outcome.message, "disk I/O error");
    EXPECT_EQ(eventCount(), 20000);
    EXPECT_EQ(rows("SELECT offset FROM file_checkpoint"), std::to_string(secondBatchEnd) + "\n");

    // The next cycle resumes at that checkpoint.
    IngestOutcome retry = ingest();
    EXPECT_EQ(retry.kind, IngestOutcome::Kind::ingested);
    EXPECT_EQ(retry.items, uint64_t(kBacklogLines - 20000));
    EXPECT_EQ(eventCount(), kBacklogLines);
}

TEST_F(IngestDriver, UnterminatedLastLineWaitsUntilItIsComplete) {
    const std::string first = assistantLine("msg_1", 1);
    const std::string second = assistantLine("msg_2", 1);
    writeFile(log, first + second.substr(0, 40));
    ASSERT_EQ(ingest().kind, IngestOutcome::Kind::ingested);
    EXPECT_EQ(rows("SELECT size, offset FROM file_checkpoint"),
              std::to_string(first.size()) + "|" + std::to_string(first.size()) + "\n");
    EXPECT_EQ(eventCount(), 1);

    writeFile(log, second.substr(40), true);
    IngestOutcome completed = ingest();
    ASSERT_EQ(completed.kind, IngestOutcome::Kind::ingested);
    EXPECT_EQ(completed.items, 1u);
    EXPECT_EQ(eventCount(), 2);
    EXPECT_EQ(ingest().kind, IngestOutcome::Kind::unchanged);
}

TEST_F(IngestDriver, StartPointFollowsIdentityAndSize) {
    writeFile(log, assistantLine("msg_1", 1) + assistantLine("msg_2", 1));
    std::vector<ReaderCall> calls;
    ingest::Reader real = ingest::reader_for(ParserKind::claude_code_jsonl);
    auto recording = [&](const std::filesystem::path& p, uint64_t start, const json& state) {
        calls.push_back({start, state});
        return real(p, start, state);
    };
    ASSERT_EQ(ingestWith(recording).kind, IngestOutcome::Kind::ingested);
    const uint64_t fullSize = std::filesystem::file_size(log);

    struct Step {
        const char* name;
        std::function<void()> change;
        std::string fileId;
        uint64_t expectedStart;
        bool expectState;
    };
    const Step steps[] = {
        {"grown", [&] { writeFile(log, assistantLine("msg_3", 1), true); }, "id-1", fullSize, true},
        {"replaced with the same size and time",
         [&] {
             struct stat st {};
             ::stat(log.c_str(), &st);
             writeFile(log, readFile(log));
             struct timespec times[2] = {st.st_mtim, st.st_mtim};
             ::utimensat(AT_FDCWD, log.c_str(), times, 0);
         },
         "id-2", 0, false},
        {"truncated", [&] { writeFile(log, assistantLine("msg_9", 1)); }, "id-2", 0, false},
        {"state that is not JSON",
         [&] { rawExec(store->handle(), "UPDATE file_checkpoint SET state = '{broken', size = 1"); }, "id-2",
         assistantLine("msg_9", 1).size(), false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        calls.clear();
        IngestOutcome outcome = ingestWith(recording, ParserKind::claude_code_jsonl, step.fileId);
        ASSERT_EQ(outcome.kind, IngestOutcome::Kind::ingested) << outcome.message;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].start, step.expectedStart);
        EXPECT_EQ(calls[0].state.is_object(), step.expectState) << calls[0].state.dump();
    }
    EXPECT_EQ(eventCount(), 4);
}

TEST_F(IngestDriver, ReaderOutputDrivesTheBatchLoop) {
    writeFile(log, std::string(100, 'x'));
    auto fullBatch = [](uint64_t endOffset) {
        ParserOutput out;
        out.tool_results.resize(ParserOutput::kBatchItemLimit, ToolResultUpdate{"cct:none", true});
        out.end_offset = endOffset;
        return out;
    };
    // A full batch that does not advance the offset ends the loop.
    int calls = 0;
    IngestOutcome stuck =
        ingestWith([&](const std::filesystem::path&, uint64_t start, const json&) -> Result<ParserOutput> {
            ++calls;
            return fullBatch(start);
        });
    EXPECT_EQ(stuck.kind, IngestOutcome::Kind::ingested);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rows("SELECT size, offset, state FROM file_checkpoint"), "0|0|null\n");

    // Whole-file kinds never continue and store the measured size.
    calls = 0;
    IngestOutcome whole = ingestWith(
        [&](const std::filesystem::path&, uint64_t, const json&) -> Result<ParserOutput> {
            ++calls;
            return fullBatch(7);
        },
        ParserKind::claude_plan_history, "id-2");
    EXPECT_EQ(whole.kind, IngestOutcome::Kind::ingested);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rows("SELECT size, offset, parser FROM file_checkpoint"), "100|7|claude_plan_history\n");

    // A reader error fails the file and writes nothing.
    IngestOutcome failed = ingestWith(
        [&](const std::filesystem::path&, uint64_t, const json&) -> Result<ParserOutput> { return Error{"boom"}; },
        ParserKind::claude_code_jsonl, "id-3");
    EXPECT_EQ(failed.kind, IngestOutcome::Kind::failed);
    EXPECT_EQ(failed.message, "boom");
    EXPECT_EQ(rows("SELECT parser FROM file_checkpoint"), "claude_plan_history\n");

    IngestOutcome missing = ingest::ingest_file(*store, dir / "nope.jsonl", "id", ParserKind::claude_code_jsonl);
    EXPECT_EQ(missing.kind, IngestOutcome::Kind::failed);
    EXPECT_EQ(missing.message, "No such file or directory");
}

TEST_F(IngestDriver, DatabaseKindsCountTheirWriteAheadLogAndKeepState) {
    writeFile(log, "db");
    std::vector<ReaderCall> calls;
    auto reader = [&](const std::filesystem::path&, uint64_t start, const json& state) -> Result<ParserOutput> {
        calls.push_back({start, state});
        ParserOutput out;
        out.new_state = {{"seen", calls.size()}};
        return out;
    };
    ASSERT_EQ(ingestWith(reader, ParserKind::opencode_db).kind, IngestOutcome::Kind::ingested);
    EXPECT_EQ(ingestWith(reader, ParserKind::opencode_db).kind, IngestOutcome::Kind::unchanged);
    auto wal = log;
    wal += "-wal";
    writeFile(wal, "grown");
    ASSERT_EQ(ingestWith(reader, ParserKind::opencode_db).kind, IngestOutcome::Kind::ingested);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].start, 0u);
    EXPECT_EQ(calls[1].state, json({{"seen", 1}}));
    EXPECT_EQ(rows("SELECT size FROM file_checkpoint"), "7\n");
}

TEST_F(IngestDriver, WarningsAreCountedAcrossTheFile) {
    std::string content;
    for (int i = 1; i <= 150; ++i) content += "bad line " + std::to_string(i) + "\n";
    content += "{\"type\":\"x\"}\n";
    writeFile(log, content);
    IngestOutcome outcome = ingest();
    ASSERT_EQ(outcome.kind, IngestOutcome::Kind::ingested);
    EXPECT_EQ(outcome.warning_count, 150u);
    ASSERT_EQ(outcome.warnings.size(), 100u);
    EXPECT_EQ(outcome.warnings.front(), "invalid JSON at byte 0");
    const size_t lastOffset = content.rfind("bad line 150");
    EXPECT_EQ(outcome.warnings.back(), "invalid JSON at byte " + std::to_string(lastOffset));
    EXPECT_EQ(rows("SELECT warnings, last_warning FROM file_checkpoint"),
              "150|invalid JSON at byte " + std::to_string(lastOffset) + "\n");
}

}  // namespace
