#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "countwell/tallyloom-core/capture/LiveCapture.h"
#include "countwell/tallyloom-core/core/ShortHash.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/store/UsageStore.h"
#include "tests/countwell/LiveTestSupport.h"

namespace tallyloom {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;
using testing::writeScript;

constexpr std::string_view kAgyDocument =
    R"({"command":{"data":{"groups":[{"name":"Pro","buckets":[{"window":"5h","remaining_fraction":0.5},)"
    R"({"window":"weekly","remaining_fraction":0.9}]}]}}})";

class LiveCaptureTests : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = open_usage_store(dir / "data/usage.db");
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        store = std::move(opened).value();
        options.find_program = [this](std::string_view tool) -> std::optional<fs::path> {
            auto it = programs.find(std::string(tool));
            if (it == programs.end()) return std::nullopt;
            return it->second;
        };
        // Generous for the fake programs that answer; hanging ones shorten it.
        options.agy_deadline = options.codex_deadline = options.claude_deadline = 10s;
    }

    std::vector<LiveRow> capture(const std::vector<std::string>& tools, int64_t minutes = 5) {
        return LiveCapture::capture_live_limits(*store, dir / "data/usage.db", tools, minutes, options);
    }

    void setThrottle(std::string_view tool, std::string_view value) {
        const std::string key = LiveCapture::throttle_key(tool);
        ASSERT_TRUE(store
                        ->execute("INSERT INTO setting(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET "
                                  "value = excluded.value",
                                  {std::string_view(key), value})
                        .ok());
    }

    std::optional<std::string> throttle(std::string_view tool) {
        const std::string key = LiveCapture::throttle_key(tool);
        auto row = store->queryRow<std::string>(
            "SELECT value FROM setting WHERE key = ?1", {std::string_view(key)},
            [](Statement& s) -> Result<std::string> { return std::string(s.columnText(0)); });
        return row && *row ? std::optional<std::string>(**row) : std::nullopt;
    }

    int64_t storedReadings() {
        auto row = store->queryRow<int64_t>("SELECT COUNT(*) FROM limit_snapshot", {},
                                            [](Statement& s) -> Result<int64_t> { return s.columnInt64(0); });
        return row && *row ? **row : -1;
    }

    TempDir dir;
    std::unique_ptr<UsageStore> store;
    std::map<std::string, fs::path> programs;
    LiveCaptureOptions options;
};

TEST_F(LiveCaptureTests, IntervalIsAtLeastFiveMinutesAndSaturates) {
    const std::pair<int64_t, int64_t> cases[] = {
        {1, 300000},
        {5, 300000},
        {7, 420000},
        {-9, 300000},
        {std::numeric_limits<int64_t>::min(), 300000},
        {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()},
        {153722867280912931, std::numeric_limits<int64_t>::max()},  // just past what fits
    };
    for (const auto& [minutes, interval] : cases) EXPECT_EQ(LiveCapture::interval_ms(minutes), interval) << minutes;
}

TEST_F(LiveCaptureTests, CaptureIsDueOnceTheIntervalHasPassedOrTheClockWentBack) {
    struct Case {
        int64_t last;
        int64_t now;
        bool due;
    };
    const int64_t interval = 300000, now = 1760000000000;
    const Case cases[] = {
        {0, now, true},  // never read
        {-5, now, true},  // a negative value counts as never
        {now - interval, now, true},  // exactly one interval ago
        {now - interval + 1, now, false},  // one millisecond short
        {now + 1, now, true},  // the clock went back
        {now, now, false},
        {1, std::numeric_limits<int64_t>::max(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(LiveCapture::capture_due(c.last, c.now, interval), c.due) << c.last;

    EXPECT_FALSE(LiveCapture::capture_due(1, now, std::numeric_limits<int64_t>::max()));
}

TEST_F(LiveCaptureTests, ThrottleValuesThatAreNotWholeNumbersCountAsNeverRead) {
    const std::pair<std::string_view, int64_t> cases[] = {
        {"1760000000000", 1760000000000},
        {"+42", 42},
        {"-42", -42},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", 0},
        {"12.5", 0},
        {" 12", 0},
        {"abc", 0},
        {"", 0},
        {"+", 0},
    };
    for (const auto& [text, value] : cases) {
        setThrottle("codex", text);
        EXPECT_EQ(LiveCapture::read_throttle(*store, "codex"), value) << text;
    }
    EXPECT_EQ(LiveCapture::read_throttle(*store, "claude"), 0);
}

TEST_F(LiveCaptureTests, ReadingThenWaitingWithTheNextReadTime) {
    programs["antigravity"] = writeScript(dir / "bin/agy", "echo '" + std::string(kAgyDocument) + "'\n");
    const int64_t before = TimeSupport::now_ms();
    auto first = capture({"antigravity"}, 7);
    const int64_t after = TimeSupport::now_ms();
    ASSERT_EQ(first.size(), 1u);
    const LiveRow& ok = first[0];
    EXPECT_EQ(ok["status"], "ok");
    EXPECT_EQ(ok["readings"], 2);
    const int64_t attempt = ok["last_read_ms"].get<int64_t>();
    EXPECT_GE(attempt, before);
    EXPECT_LE(attempt, after);
    EXPECT_EQ(ok["next_read_ms"], attempt + 420000);
    EXPECT_EQ(ok.dump(), R"({"tool":"antigravity","last_read_ms":)" + std::to_string(attempt) +
                             R"(,"status":"ok","readings":2,"next_read_ms":)" + std::to_string(attempt + 420000) + "}");
    EXPECT_EQ(storedReadings(), 2);
    EXPECT_EQ(throttle("antigravity"), std::to_string(attempt));
    EXPECT_TRUE(fs::is_directory(dir / "data/live-limits/antigravity"));

    auto second = capture({"antigravity"}, 7);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].dump(), R"({"tool":"antigravity","last_read_ms":)" + std::to_string(attempt) +
                                    R"(,"status":"waiting","next_read_ms":)" + std::to_string(attempt + 420000) + "}");
    EXPECT_EQ(storedReadings(), 2);
}

TEST_F(LiveCaptureTests, MissingProgramIsNotInstalledAndTouchesNothing) {
    auto never = capture({"claude"});
    ASSERT_EQ(never.size(), 1u);
    EXPECT_EQ(never[0].dump(), R"({"tool":"claude","last_read_ms":null,"status":"not_installed"})");
    EXPECT_EQ(throttle("claude"), std::nullopt);
    EXPECT_FALSE(fs::exists(dir / "data/live-limits"));

    setThrottle("claude", "1700000000000");
    auto earlier = capture({"claude"});
    EXPECT_EQ(earlier[0].dump(), R"({"tool":"claude","last_read_ms":1700000000000,"status":"not_installed"})");
    EXPECT_EQ(throttle("claude"), "1700000000000");
}

TEST_F(LiveCaptureTests, FailedAttemptStillMovesTheThrottle) {
    testing::becomeSubreaper();
    programs["antigravity"] = writeScript(dir / "bin/agy", "sleep 600\n");
    options.agy_deadline = 300ms;
    setThrottle("antigravity", "garbage");
    auto failed = capture({"antigravity"});
    ASSERT_EQ(failed.size(), 1u);
    const int64_t attempt = failed[0]["last_read_ms"].get<int64_t>();
    EXPECT_EQ(failed[0].dump(), R"({"tool":"antigravity","last_read_ms":)" + std::to_string(attempt) +
                                    R"(,"status":"error","message":"agy did not answer in time","next_read_ms":)" +
                                    std::to_string(attempt + 300000) + "}");
    EXPECT_EQ(throttle("antigravity"), std::to_string(attempt));
    EXPECT_EQ(capture({"antigravity"})[0]["status"], "waiting");
}

TEST_F(LiveCaptureTests, RowsFollowTheListAndStoreErrorsBecomeMessages) {
    programs["antigravity"] = writeScript(dir / "bin/agy", "echo '" + std::string(kAgyDocument) + "'\n");
    store->setFaultHookForTesting([](std::string_view sql) -> std::optional<std::string> {
        if (sql.find("INSERT INTO limit_snapshot") != std::string_view::npos) return "disk I/O error";
        return std::nullopt;
    });
    auto rows = capture({"codex", "antigravity", "claude"});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["tool"], "codex");
    EXPECT_EQ(rows[0]["status"], "not_installed");
    EXPECT_EQ(rows[1]["status"], "error");
    EXPECT_EQ(rows[1]["message"], "disk I/O error");
    EXPECT_EQ(rows[2]["tool"], "claude");
    store->setFaultHookForTesting({});
    EXPECT_EQ(storedReadings(), 0);  // rolled back
}

TEST_F(LiveCaptureTests, CodexRunsInOurFolderAndItsReadingsJoinTheirAccount) {
    programs["codex"] = writeScript(dir / "bin/codex",
                                    "pwd > \"$(dirname \"$0\")/cwd\"\n"
                                    "IFS= read -r a\n"
                                    "echo '{\"id\":0,\"result\":{}}'\n"
                                    "IFS= read -r b; IFS= read -r c\n"
                                    "echo '{\"id\":1,\"result\":{\"accountId\":\"acct-7\",\"rateLimits\":{\"primary\":"
                                    "{\"windowDurationMins\":300,\"usedPercent\":5}}}}'\n");
    auto rows = capture({"codex"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["status"], "ok") << rows[0].dump();
    EXPECT_EQ(rows[0]["readings"], 1);
    EXPECT_EQ(testing::readFile(dir / "bin/cwd"), fs::current_path().string() + "\n");
    EXPECT_TRUE(fs::is_directory(dir / "data/live-limits/codex"));
    EXPECT_EQ(storedReadings(), 1);
    // Account attribution ran after the reading was stored.
    auto owner =
        store->queryRow<std::string>("SELECT owner FROM limit_snapshot", {},
                                     [](Statement& s) -> Result<std::string> { return std::string(s.columnText(0)); });
    ASSERT_TRUE(owner.ok() && owner->has_value());
    EXPECT_EQ(**owner, short_hash("acct-7"));
}

TEST_F(LiveCaptureTests, EmptyToolListDoesNothing) {
    bool touched = false;
    store->setFaultHookForTesting([&](std::string_view) -> std::optional<std::string> {
        touched = true;
        return std::nullopt;
    });
    EXPECT_TRUE(capture({}).empty());
    EXPECT_FALSE(touched);
}

TEST_F(LiveCaptureTests, LiveFolderSitsBesideTheStore) {
    EXPECT_EQ(LiveCapture::live_folder("/var/db/usage.db"), fs::path("/var/db/live-limits"));
    EXPECT_EQ(LiveCapture::live_folder("usage.db"), fs::path("live-limits"));
    testing::ScopedEnv tmpdir("TMPDIR", dir.path().string());
    for (const char* rootless : {"", "/"})
        EXPECT_EQ(LiveCapture::live_folder(rootless), dir / "live-limits") << rootless;
}

}  // namespace
}  // namespace tallyloom
