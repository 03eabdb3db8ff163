// Claude side files: audit log lines and the plan-usage history document.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <simdjson.h>

#include "CoreTestSupport.h"
#include "StoreTestSupport.h"
#include "countwell/tallyloom-core/ingest/IngestDriver.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/sources/ClaudeSideFiles.h"

namespace tallyloom {
namespace {

using namespace claude_side_files;

using fs_path = std::filesystem::path;

constexpr int64_t kLineTime = 1767323045000;  // 2026-01-02T03:04:05Z

ParserOutput auditLines(const std::vector<std::string>& lines) {
    ParserOutput output;
    simdjson::dom::parser parser;
    for (const std::string& line : lines) {
        simdjson::dom::element element;
        EXPECT_EQ(parser.parse(line).get(element), simdjson::SUCCESS) << line;
        read_audit_line(element, output);
    }
    return output;
}

std::string auditLine(const std::string& info,
                      const std::string& timeMembers = R"("timestamp":"2026-01-02T03:04:05Z")") {
    return R"({"type":"rate_limit_event",)" + timeMembers + R"(,"rate_limit_info":)" + info + "}";
}

TEST(ClaudeSideFilesTests, AuditUtilizationAndStatusForms) {
    const struct {
        const char* what;
        std::string info;
        std::string window;
        std::optional<double> used;
        std::optional<int64_t> resets;
        std::optional<std::string> status;
    } cases[] = {
        {"fraction", R"({"unifiedWindows":{"five_hour":{"utilization":0.42,"resetsAt":1767330000}}})", "five_hour",
         42.0, 1767330000, std::nullopt},
        {"fraction at the bound", R"({"unifiedWindows":{"five_hour":{"utilization":1.5}}})", "five_hour", 150.0,
         std::nullopt, std::nullopt},
        {"percent", R"({"unifiedWindows":{"five_hour":{"utilization":2}}})", "five_hour", 2.0, std::nullopt,
         std::nullopt},
        {"rejected without utilization", R"({"status":"rejected","rateLimitType":"seven_day","resetsAt":1767400000})",
         "seven_day", 100.0, 1767400000, "rejected"},
        {"allowed without utilization", R"({"status":"allowed","rateLimitType":"seven_day"})", "seven_day",
         std::nullopt, std::nullopt, "allowed"},
        {"single form with utilization", R"({"status":"rejected","rateLimitType":"five_hour","utilization":0.97})",
         "five_hour", 97.0, std::nullopt, "rejected"},
        {"windows without utilization fall back", R"({"status":"rejected","rateLimitType":"seven_day",
          "unifiedWindows":{"five_hour":{"resetsAt":1},"seven_day":{"utilization":"high"}}})",
         "seven_day", 100.0, std::nullopt, "rejected"},
    };
    for (const auto& c : cases) {
        ParserOutput output = auditLines({auditLine(c.info)});
        ASSERT_EQ(output.limits.size(), 1u) << c.what;
        const LimitSnapshot& r = output.limits[0];
        EXPECT_EQ(r.window, c.window) << c.what;
        EXPECT_EQ(r.used_pct, c.used) << c.what;
        EXPECT_EQ(r.resets_at, c.resets) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.ts_ms, kLineTime) << c.what;
        EXPECT_EQ(r.source, "cowork_audit");
        EXPECT_EQ(r.tool, Tool::claude_code);
        EXPECT_EQ(r.provider, Provider::anthropic);
        EXPECT_EQ(r.accuracy, Accuracy::exact);
        EXPECT_EQ(r.account, std::nullopt);
        EXPECT_EQ(r.limit_id, "");
    }
}

TEST(ClaudeSideFilesTests, AuditStatusGoesToTheNamedWindowOfTheSameTime) {
    ParserOutput output = auditLines({
        auditLine(R"({"unifiedWindows":{"seven_day":{"utilization":0.1}}})"),
        auditLine(R"({"status":"rejected","rateLimitType":"seven_day",
                      "unifiedWindows":{"five_hour":{"utilization":0.5},"seven_day":{"utilization":1.0}}})"),
    });
    ASSERT_EQ(output.limits.size(), 3u);
    EXPECT_EQ(output.limits[0].status, std::nullopt);  // same time and window, but older
    EXPECT_EQ(output.limits[1].window, "five_hour");  // document order kept
    EXPECT_EQ(output.limits[1].status, std::nullopt);
    EXPECT_EQ(output.limits[2].window, "seven_day");
    EXPECT_EQ(output.limits[2].status, "rejected");
}

TEST(ClaudeSideFilesTests, AuditLinesThatGiveNothing) {
    const std::string info = R"({"status":"rejected","rateLimitType":"five_hour"})";
    const std::vector<std::string> ignored = {
        R"({"type":"other","timestamp":"2026-01-02T03:04:05Z","rate_limit_info":)" + info + "}",
        R"({"type":"rate_limit_event","timestamp":"2026-01-02T03:04:05Z"})",
        auditLine(info, R"("timestamp":"yesterday")"),
        auditLine(info, R"("timestamp":"not a time","_audit_timestamp":"2026-01-02T03:04:05Z")"),
        auditLine(info, R"("other":1)"),
        auditLine(R"({"status":"rejected"})"),
        auditLine(R"("text")"),
    };
    EXPECT_TRUE(auditLines(ignored).limits.empty());

    ParserOutput fallback = auditLines({auditLine(info, R"("timestamp":5,"_audit_timestamp":"2026-01-02T03:04:05Z")")});
    ASSERT_EQ(fallback.limits.size(), 1u);
    EXPECT_EQ(fallback.limits[0].ts_ms, kLineTime);
}

ParserOutput history(const std::string& document, int64_t now = kLineTime + 1000) {
    ParserOutput output;
    read_plan_history_bytes(document, now, output);
    return output;
}

TEST(ClaudeSideFilesTests, PlanHistorySamples) {
    ParserOutput output = history(
        "\xEF\xBB\xBF"
        R"({"version":2,"samples":[
        {"t":1767323040000,"org":"org-1","u":{"fh":10,"sd":55.5,"note":"x","opus":3}},
        {"t":1767323041000,"u":{"fh":11}},
        {"t":"1767323042000","u":{"fh":12}},
        {"t":1767323043000,"u":[1]},
        {"t":1767323046001,"u":{"fh":13}},
        {"t":-1,"u":{"fh":14}},
        7]})");
    ASSERT_EQ(output.limits.size(), 4u) << (output.warnings.empty() ? "" : output.warnings[0]);
    const struct {
        int64_t ts;
        const char* window;
        double used;
        std::optional<std::string> account;
    } expected[] = {
        {1767323040000, "five_hour", 10.0, "org-1"},
        {1767323040000, "seven_day", 55.5, "org-1"},
        {1767323040000, "opus", 3.0, "org-1"},
        {1767323041000, "five_hour", 11.0, std::nullopt},
    };
    for (size_t i = 0; i < 4; ++i) {
        const LimitSnapshot& r = output.limits[i];
        EXPECT_EQ(r.ts_ms, expected[i].ts);
        EXPECT_EQ(r.window, expected[i].window);
        EXPECT_EQ(r.used_pct, expected[i].used);
        EXPECT_EQ(r.account, expected[i].account);
        EXPECT_EQ(r.tool, Tool::claude_desktop);
        EXPECT_EQ(r.source, "claude_plan_history");
        EXPECT_EQ(r.resets_at, std::nullopt);
        EXPECT_EQ(r.status, std::nullopt);
    }
    EXPECT_EQ(output.warnings,
              (std::vector<std::string>{"sample at 1767323046001 skipped: time before 1970 or ahead of the clock",
                                        "sample at -1 skipped: time before 1970 or ahead of the clock"}));
}

TEST(ClaudeSideFilesTests, PlanHistoryFormatWarnings) {
    const struct {
        const char* document;
        std::vector<std::string> warnings;
        size_t readings;
    } cases[] = {
        {R"({"version":3,"samples":[{"t":1,"u":{"fh":1}}]})",
         {"unknown plan-usage-history version Some(3); parsing best-effort"},
         1},
        {R"({"samples":[{"t":1,"u":{"fh":1}}]})", {"unknown plan-usage-history version None; parsing best-effort"}, 1},
        {R"({"version":"1","samples":[]})", {"unknown plan-usage-history version None; parsing best-effort"}, 0},
        {R"({"version":1})", {"unrecognised format: no `samples` array"}, 0},
        {R"([1,2])",
         {"unknown plan-usage-history version None; parsing best-effort", "unrecognised format: no `samples` array"},
         0},
        {R"({"version":1,"samples":[)", {"invalid JSON document"}, 0},
        {"", {"invalid JSON document"}, 0},
    };
    for (const auto& c : cases) {
        ParserOutput output = history(c.document);
        EXPECT_EQ(output.warnings, c.warnings) << c.document;
        EXPECT_EQ(output.limits.size(), c.readings) << c.document;
    }
}

TEST(ClaudeSideFilesTests, PlanHistoryFileIsReadWhole) {
    testing::TempDir dir;
    const std::string document = R"({"version":1,"samples":[{"t":1000,"u":{"sd":20}}]})";
    testing::writeFile(dir / "plan-usage-history.json", document);
    auto output = read_plan_history(dir / "plan-usage-history.json");
    ASSERT_TRUE(output.ok());
    EXPECT_EQ(output->end_offset, document.size());
    ASSERT_EQ(output->limits.size(), 1u);
    EXPECT_EQ(output->limits[0].window, "seven_day");
    EXPECT_TRUE(output->new_state.is_null());
    EXPECT_FALSE(read_plan_history(dir / "missing.json").ok());
}

TEST(ClaudeSideFilesTests, AuditLogThroughTheDriver) {
    testing::TempDir dir;
    auto store = testing::openStore(dir / "usage.db");
    ASSERT_TRUE(store);
    const fs_path log = dir / "audit.jsonl";
    const std::string first = auditLine(R"({"unifiedWindows":{"five_hour":{"utilization":0.25}}})");
    const std::string again = auditLine(R"({"unifiedWindows":{"five_hour":{"utilization":0.75}}})");
    const std::string rejected = auditLine(R"({"status":"rejected","rateLimitType":"seven_day"})",
                                           R"("_audit_timestamp":"2026-01-02T03:04:06Z")");
    testing::writeFile(log, first + "\n{oops\n" + again + "\n" + rejected + "\n");

    IngestOutcome outcome = ingest::ingest_file(*store, log, "id", ParserKind::cowork_audit);
    ASSERT_EQ(outcome.kind, IngestOutcome::Kind::ingested) << outcome.message;
    EXPECT_EQ(outcome.items, 3u);
    EXPECT_EQ(outcome.warnings, std::vector<std::string>{"invalid JSON at byte " + std::to_string(first.size() + 1)});
    // The repeated reading of the same time and window keeps the first percentage.
    const char* rows = "SELECT window, used_pct, status, account, tool FROM limit_snapshot ORDER BY ts_ms";
    EXPECT_EQ(testing::rawRows(store->handle(), rows),
              "five_hour|25.0|<null>||claude_code\nseven_day|100.0|rejected||claude_code\n");

    // A line still being written waits; once complete only it is read.
    const std::string later = auditLine(R"({"unifiedWindows":{"one_day":{"utilization":0.5}}})");
    testing::writeFile(log, later.substr(0, 30), /*append=*/true);
    outcome = ingest::ingest_file(*store, log, "id", ParserKind::cowork_audit);
    EXPECT_EQ(outcome.items, 0u);
    testing::writeFile(log, later.substr(30) + "\n", /*append=*/true);
    outcome = ingest::ingest_file(*store, log, "id", ParserKind::cowork_audit);
    EXPECT_EQ(outcome.items, 1u);
    EXPECT_TRUE(outcome.warnings.empty());
}

TEST(ClaudeSideFilesTests, AuditLogStopsAfterTheLineThatFillsTheBatch) {
    testing::TempDir dir;
    const std::string line =
        auditLine(R"({"unifiedWindows":{"a":{"utilization":1},"b":{"utilization":1},"c":{"utilization":1},)"
                  R"("d":{"utilization":1},"e":{"utilization":1}}})") +
        "\n";
    std::string content;
    for (int i = 0; i < 2001; ++i) content += line;
    testing::writeFile(dir / "audit.jsonl", content);

    auto first = read_audit_log(dir / "audit.jsonl", 0);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first->limits.size(), 10000u);
    EXPECT_EQ(first->end_offset, 2000 * line.size());
    auto rest = read_audit_log(dir / "audit.jsonl", first->end_offset);
    ASSERT_TRUE(rest.ok());
    EXPECT_EQ(rest->limits.size(), 5u);
    EXPECT_EQ(rest->end_offset, content.size());
    EXPECT_FALSE(read_audit_log(dir / "missing.jsonl", 0).ok());
}

TEST(ClaudeSideFilesTests, PlanHistoryThroughTheDriverIsReadWholeEachTime) {
    testing::TempDir dir;
    auto store = testing::openStore(dir / "usage.db");
    ASSERT_TRUE(store);
    const fs_path file = dir / "plan-usage-history.json";
    testing::writeFile(file, R"({"version":1,"samples":[{"t":1000,"org":"o","u":{"fh":5}}]})");
    EXPECT_EQ(ingest::ingest_file(*store, file, "id", ParserKind::claude_plan_history).items, 1u);
    testing::writeFile(
        file, R"({"version":1,"samples":[{"t":1000,"org":"o","u":{"fh":5}},{"t":2000,"org":"o","u":{"fh":6}}]})");
    EXPECT_EQ(ingest::ingest_file(*store, file, "id", ParserKind::claude_plan_history).items, 2u);
    EXPECT_EQ(testing::rawRows(store->handle(),
                               "SELECT ts_ms, window, used_pct, account, tool FROM limit_snapshot ORDER BY ts_ms"),
              "1000|five_hour|5.0|o|claude_desktop\n2000|five_hour|6.0|o|claude_desktop\n");
}

}  // namespace
}  // namespace tallyloom
