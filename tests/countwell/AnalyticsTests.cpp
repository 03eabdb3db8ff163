#include "countwell/tallyloom-core/analytics/AnalyticsSummary.h"
#include "countwell/tallyloom-core/analytics/LocalCalendar.h"
#include "countwell/tallyloom-core/analytics/Period.h"
#include "countwell/tallyloom-core/store/IngestTx.h"
#include "countwell/tallyloom-core/store/UsageStore.h"

#include "CoreTestSupport.h"

#include "date/tz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace AnalyticsTests {

using namespace tallyloom;

namespace {

constexpr int64_t kHourMs = 3'600'000;

// UTC instant of a civil date and time, in milliseconds.
int64_t utcMs(int y, unsigned mo, unsigned d, int h = 0, int mi = 0) {
    const auto day = date::sys_days{date::year{y} / mo / d};
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               (day + std::chrono::hours{h} + std::chrono::minutes{mi}).time_since_epoch())
        .count();
}

// Sets TZ for one test and puts the old value back.
class ScopedTz {
public:
    explicit ScopedTz(const char* value) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        if (value)
            ::setenv("TZ", value, 1);
        else
            ::unsetenv("TZ");
    }
    ~ScopedTz() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
    }

private:
    std::optional<std::string> old_;
};

const PricingTable& table() {
    static const PricingTable t = PricingTable::load_bundled();
    return t;
}

}  // namespace

}  // namespace AnalyticsTests

namespace tallyloom {
void PrintTo(const PeriodWindow& w, std::ostream* os) { *os << "[" << w.from_ms << ", " << w.to_ms << ")"; }
}  // namespace tallyloom

namespace AnalyticsTests {

TEST(AnalyticsPeriod, NamesAreExact) {
    EXPECT_EQ(period_from_string("today"), Period::today);
    EXPECT_EQ(period_from_string("7d"), Period::sevenDays);
    EXPECT_EQ(period_from_string("30d"), Period::thirtyDays);
    for (const char* bad : {"Today", "30D", "7", " 7d", ""}) EXPECT_EQ(period_from_string(bad), std::nullopt) << bad;
}

// Windows in zones whose clocks change at midnight. Expected instants are
// worked out by hand from each zone's rules.
TEST(AnalyticsPeriod, WindowsFollowLocalDaysAcrossClockChanges) {
    struct Case {
        const char* what;
        const char* zone;
        Period period;
        int64_t nowMs;
        PeriodWindow window;
        PeriodWindow previous;
    };
    const Case cases[] = {
        {"UTC today",
         "UTC",
         Period::today,
         utcMs(2026, 12, 13, 12),
         {utcMs(2026, 12, 13), utcMs(2026, 12, 14)},
         {utcMs(2026, 12, 12), utcMs(2026, 12, 13)}},
        {"UTC 7d on a Wednesday starts the Thursday before",
         "UTC",
         Period::sevenDays,
         utcMs(2026, 12, 16, 15),
         {utcMs(2026, 12, 10), utcMs(2026, 12, 17)},
         {utcMs(2026, 12, 3), utcMs(2026, 12, 10)}},
        {"UTC 30d",
         "UTC",
         Period::thirtyDays,
         utcMs(2026, 12, 16, 23, 59),
         {utcMs(2026, 11, 17), utcMs(2026, 12, 17)},
         {utcMs(2026, 10, 18), utcMs(2026, 11, 17)}},
        // Santiago (-04/-03): the clock jumps from 00:00 to 01:00 on 6 September 2026.
        {"Santiago, skipped midnight starts at 01:00",
         "America/Santiago",
         Period::today,
         utcMs(2026, 9, 6, 15),
         {utcMs(2026, 9, 6, 4), utcMs(2026, 9, 7, 3)},
         {utcMs(2026, 9, 5, 4), utcMs(2026, 9, 6, 4)}},
        // ... and goes back from 24:00 to 23:00 on 4 April 2026: a 25-hour day.
        {"Santiago, 00:05 on a 25-hour day",
         "America/Santiago",
         Period::today,
         utcMs(2026, 4, 4, 3, 5),
         {utcMs(2026, 4, 4, 3), utcMs(2026, 4, 5, 4)},
         {utcMs(2026, 4, 3, 3), utcMs(2026, 4, 4, 3)}},
        // Havana (-05/-04): 00:00 jumps to 01:00 on 8 March 2026 ...
        {"Havana, skipped midnight",
         "America/Havana",
         Period::today,
         utcMs(2026, 3, 8, 14),
         {utcMs(2026, 3, 8, 5), utcMs(2026, 3, 9, 4)},
         {utcMs(2026, 3, 7, 5), utcMs(2026, 3, 8, 5)}},
        // ... and 01:00 goes back to 00:00 on 1 November 2026: midnight happens twice, the earlier counts.
        {"Havana, repeated midnight takes the earlier",
         "America/Havana",
         Period::today,
         utcMs(2026, 11, 1, 17),
         {utcMs(2026, 11, 1, 4), utcMs(2026, 11, 2, 5)},
         {utcMs(2026, 10, 31, 4), utcMs(2026, 11, 1, 4)}},
        // Beirut (+02/+03): midnight skipped on 29 March 2026, 7 days around it.
        {"Beirut 7d over a skipped midnight",
         "Asia/Beirut",
         Period::sevenDays,
         utcMs(2026, 3, 29, 6),
         {utcMs(2026, 3, 22, 22), utcMs(2026, 3, 29, 21)},
         {utcMs(2026, 3, 15, 22), utcMs(2026, 3, 22, 22)}},
        {"Beirut, 00:05 on a 25-hour day",
         "Asia/Beirut",
         Period::today,
         utcMs(2026, 10, 23, 21, 5),
         {utcMs(2026, 10, 23, 21), utcMs(2026, 10, 24, 22)},
         {utcMs(2026, 10, 22, 21), utcMs(2026, 10, 23, 21)}},
        // Cordoba jumped from 00:00 (-04) straight to 02:00 (-02) on 20 October 1991:
        // neither 00:00 nor 01:00 exists, the day starts at 02:00.
        {"Cordoba, day starting at 02:00",
         "America/Argentina/Cordoba",
         Period::today,
         utcMs(1991, 10, 20, 14),
         {utcMs(1991, 10, 20, 4), utcMs(1991, 10, 21, 2)},
         {utcMs(1991, 10, 19, 4), utcMs(1991, 10, 20, 4)}},
        // Apia skipped 30 December 2011 entirely (-10 to +14): a window that would
        // start on it starts when the skip ends; the period then has six days, and so
        // has the previous window.
        {"Apia, window from a date that never happened",
         "Pacific/Apia",
         Period::sevenDays,
         utcMs(2012, 1, 4, 22),
         {utcMs(2011, 12, 30, 10), utcMs(2012, 1, 5, 10)},
         {utcMs(2011, 12, 25, 10), utcMs(2011, 12, 30, 10)}},
    };
    for (const Case& c : cases) {
        const date::time_zone* zone = date::locate_zone(c.zone);
        const PeriodWindow window = period_window(c.period, c.nowMs, zone);
        EXPECT_EQ(window.from_ms, c.window.from_ms)
            << c.what << " from off by " << (window.from_ms - c.window.from_ms) / kHourMs << " h";
        EXPECT_EQ(window.to_ms, c.window.to_ms)
            << c.what << " to off by " << (window.to_ms - c.window.to_ms) / kHourMs << " h";
        EXPECT_EQ(previous_window(window.from_ms, window.to_ms, zone), c.previous) << c.what;

        // The process's zone, taken from TZ, gives the same answer.
        ScopedTz tz(c.zone);
        EXPECT_EQ(period_window(c.period, c.nowMs), window) << c.what;
        EXPECT_EQ(previous_window(window.from_ms, window.to_ms), c.previous) << c.what;
    }
}

TEST(AnalyticsCalendar, ProcessZoneComesFromTz) {
    struct Case {
        const char* tz;
        const char* zone;
    };
    const Case cases[] = {
        {"America/Havana", "America/Havana"},
        {":Asia/Beirut", "Asia/Beirut"},
        {":/usr/share/zoneinfo/America/Santiago", "America/Santiago"},
        {"", "Etc/UTC"},
        {"Not/AZone", "Etc/UTC"},
    };
    for (const Case& c : cases) {
        ScopedTz tz(c.tz);
        const date::time_zone* zone = process_time_zone();
        ASSERT_NE(zone, nullptr) << c.tz;
        EXPECT_EQ(date::locate_zone(zone->name()), date::locate_zone(c.zone)) << c.tz << " gave " << zone->name();
    }
}

TEST(AnalyticsCalendar, DatesAroundTheEpochAndOutOfRange) {
    const date::time_zone* utc = date::locate_zone("UTC");
    EXPECT_EQ(local_date(0, utc), 0);
    EXPECT_EQ(local_date(-1, utc), -1);
    EXPECT_EQ(local_date(utcMs(2026, 12, 13, 23, 59), date::locate_zone("Asia/Beirut")),
              local_date(utcMs(2026, 12, 14), utc));
    // Far instants are clamped to the calendar's range rather than overflowing.
    for (int64_t extreme : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}) {
        const PeriodWindow w = period_window(Period::thirtyDays, extreme, utc);
        EXPECT_LT(w.from_ms, w.to_ms);
        const PeriodWindow previous = previous_window(w.from_ms, w.to_ms, utc);
        EXPECT_LE(previous.from_ms, previous.to_ms);
    }
    // A window at the start of the calendar has an empty previous window.
    const int64_t first = local_midnight_ms(first_local_date(), utc);
    const PeriodWindow previous = previous_window(first, first + 86'400'000, utc);
    EXPECT_EQ(previous.from_ms, previous.to_ms);
}

TEST(AnalyticsTotals, RowTokensLeaveOutNestedCountsAndSaturate) {
    CostInput row;
    row.input = 1000;
    row.cache_read = 200;
    row.cache_write = 300;
    row.cache_write_1h = 100;  // part of cache_write
    row.output = 50;  // reasoning is inside output and not a field here
    EXPECT_EQ(row_tokens(row), 1550u);

    row.output = std::numeric_limits<uint64_t>::max() - 10;
    EXPECT_EQ(row_tokens(row), std::numeric_limits<uint64_t>::max());
}

TEST(AnalyticsGroups, SortByCostThenTokensThenKey) {
    GroupMap map;
    const auto add = [&](const char* key, double cost, uint64_t tokens) {
        group_add(map, key, key, false, tokens, cost > 0 ? std::optional<EventCost>({cost, 0, 0, 0, 0}) : std::nullopt,
                  0);
    };
    add("zeta-free", 0, 500);
    add("alpha-free", 0, 500);
    add("cheap", 0.01, 50);
    add("big-free", 0, 5000);
    add("dear", 2, 1);
    add("dear-more-tokens", 2, 10);
    const auto rows = collect_sorted_groups(std::move(map));
    std::vector<std::string> keys;
    for (const GroupRow& row : rows) keys.push_back(row.key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"dear-more-tokens", "dear", "cheap", "big-free", "alpha-free", "zeta-free"}));
}

TEST(AnalyticsSummaryBuilder, EmptyGivesZeros) {
    const AnalyticsSummary summary = SummaryBuilder(table()).finish();
    EXPECT_EQ(summary.totals.events, 0u);
    EXPECT_EQ(summary.totals.cost_usd, 0.0);
    EXPECT_EQ(summary.previous.tokens, 0u);
    EXPECT_TRUE(summary.by_tool.empty());
    EXPECT_TRUE(summary.by_model.empty());
    EXPECT_TRUE(summary.by_project.empty());
    EXPECT_TRUE(summary.by_accuracy.empty());
}

TEST(AnalyticsSummaryBuilder, TotalsGroupsAndAccuracy) {
    SummaryBuilder builder(table());
    builder.addProject(1, "alpha", false);
    builder.addProject(2, "secret-a", true);
    builder.addProject(3, "secret-b", true);
    builder.addProject(-4, "negative", false);

    const auto row = [](const char* model, const char* tool, const char* accuracy, std::optional<int64_t> project,
                        uint64_t input, uint64_t cache_read = 0) {
        AnalyticsRow r;
        r.usage.model = model;
        r.usage.ts_ms = 1'700'000'000'000;  // a Tuesday, 22:13 UTC
        r.usage.input = input;
        r.usage.cache_read = cache_read;
        r.tool = tool;
        r.accuracy = accuracy;
        r.projectId = project;
        return r;
    };
    builder.addPeriodRow(
        row("claude-opus-4-6", "claude_code", "exact", 1, 1'000'000, 1'000'000));  // 5 + 0.5, saves 4.5
    builder.addPeriodRow(row("mystery-model", "codex", "estimated", 2, 7000));  // unpriced
    builder.addPeriodRow(row("mystery-model", "codex", "estimated", 3, 3000));  // unpriced, other hidden project
    builder.addPeriodRow(
        row("Claude-Opus-4-6-thinking", "claude_code", "captured", 99, 1'000'000));  // project gone: "none"
    builder.addPeriodRow(row("gpt-5", "codex", "exact", std::nullopt, 2'000'000));  // 2.5, no project: "none"
    builder.addPeriodRow(row("gpt-5", "opencode", "exact", -4, 800'000));  // 1.0
    builder.addPreviousRow(row("claude-opus-4-6", "claude_code", "exact", 1, 400'000).usage);  // 2.0
    builder.addPreviousRow(row("mystery-model", "codex", "exact", 1, 10).usage);
    const AnalyticsSummary s = std::move(builder).finish();

    EXPECT_EQ(s.totals.events, 6u);
    EXPECT_EQ(s.totals.tokens, 1'000'000u * 2 + 7000 + 3000 + 1'000'000 + 2'000'000 + 800'000);
    EXPECT_NEAR(s.totals.cost_usd, 5.5 + 5 + 2.5 + 1.0, 1e-9);
    EXPECT_EQ(s.totals.unpriced_events, 2u);
    EXPECT_NEAR(s.totals.cache_savings_usd, 4.5, 1e-9);
    EXPECT_EQ(s.previous.events, 2u);
    EXPECT_EQ(s.previous.tokens, 400'010u);
    EXPECT_NEAR(s.previous.cost_usd, 2.0, 1e-9);
    EXPECT_EQ(s.previous.unpriced_events, 1u);

    ASSERT_EQ(s.by_tool.size(), 3u);
    EXPECT_EQ(s.by_tool[0].key, "claude_code");
    EXPECT_EQ(s.by_tool[0].label, "claude_code");
    EXPECT_NEAR(s.by_tool[0].totals.cost_usd, 10.5, 1e-9);
    EXPECT_EQ(s.by_tool[1].key, "codex");
    EXPECT_EQ(s.by_tool[1].totals.events, 3u);
    EXPECT_EQ(s.by_tool[1].totals.unpriced_events, 2u);
    EXPECT_EQ(s.by_tool[2].key, "opencode");

    // Model groups keep the text as stored: an alias spelling is its own group.
    std::vector<std::string> models;
    for (const GroupRow& g : s.by_model) models.push_back(g.key);
    EXPECT_EQ(models,
              (std::vector<std::string>{"claude-opus-4-6", "Claude-Opus-4-6-thinking", "gpt-5", "mystery-model"}));
    EXPECT_EQ(s.by_model.back().totals.cost_usd, 0.0);
    EXPECT_EQ(s.by_model.back().totals.tokens, 10'000u);

    ASSERT_EQ(s.by_project.size(), 5u);
    struct Expected {
        const char* key;
        const char* label;
        bool hidden;
        uint64_t events;
    };
    const Expected expected[] = {
        {"none", "", false, 2},  // 5 + 2.5
        {"1", "alpha", false, 1},  // 5.5
        {"-4", "negative", false, 1},  // 1.0
        {"2", "secret-a", true, 1},  // unpriced, 7000 tokens
        {"3", "secret-b", true, 1},  // unpriced, 3000 tokens
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(s.by_project[i].key, expected[i].key) << i;
        EXPECT_EQ(s.by_project[i].label, expected[i].label) << i;
        EXPECT_EQ(s.by_project[i].hidden, expected[i].hidden) << i;
        EXPECT_EQ(s.by_project[i].totals.events, expected[i].events) << i;
    }

    const std::map<std::string, uint64_t, std::less<>> accuracy{{"captured", 1}, {"estimated", 2}, {"exact", 3}};
    EXPECT_EQ(s.by_accuracy, accuracy);
}

namespace {

UsageEvent storedEvent(std::string key, int64_t ts, std::string model, uint64_t input, Accuracy accuracy,
                       std::optional<std::string> requestId, std::optional<std::string> project) {
    UsageEvent e;
    e.key = std::move(key);
    e.ts_ms = ts;
    e.model = std::move(model);
    e.input = input;
    e.accuracy = accuracy;
    e.request_id = std::move(requestId);
    e.project_path = std::move(project);
    e.source = "test";
    return e;
}

}  // namespace

// The summary over a real store: window bounds, the exact-over-captured rule
// of the store query, the previous window and store failures.
TEST(AnalyticsSummaryFromStore, ReadsWindowAndPreviousWindow) {
    ScopedTz tz("UTC");
    tallyloom::testing::TempDir dir;
    auto opened = open_usage_store(dir / "usage.db");
    ASSERT_TRUE(opened) << opened.error().message;
    UsageStore& store = **opened;

    // In the past: the store refuses events from the future.
    const int64_t now = utcMs(2024, 6, 15, 12);
    const PeriodWindow w = period_window(Period::today, now);
    {
        auto tx = IngestTx::begin(store);
        ASSERT_TRUE(tx);
        ParserOutput batch;
        batch.events.push_back(
            storedEvent("t:exact", now, "claude-opus-4-6", 1'000'000, Accuracy::exact, "r1", "/p/alpha"));
        batch.events.push_back(
            storedEvent("t:captured", now, "claude-opus-4-6", 1'000'000, Accuracy::captured, "r1", "/p/alpha"));
        batch.events.push_back(storedEvent("t:at-end", w.to_ms, "claude-opus-4-6", 1'000'000, Accuracy::exact, {}, {}));
        batch.events.push_back(storedEvent("t:at-start", w.from_ms, "unknown", 500, Accuracy::estimated, {}, {}));
        batch.events.push_back(
            storedEvent("t:yesterday", utcMs(2024, 6, 14, 10), "gpt-5", 1'000'000, Accuracy::exact, {}, {}));
        ASSERT_TRUE(tx->apply_batch(batch));
        ASSERT_TRUE(tx->commit());
    }

    auto result = analytics_summary(store, table(), w.from_ms, w.to_ms);
    ASSERT_TRUE(result) << result.error().message;
    const AnalyticsSummary& s = *result;
    EXPECT_EQ(s.totals.events, 2u);
    EXPECT_EQ(s.totals.tokens, 1'000'500u);
    EXPECT_NEAR(s.totals.cost_usd, 5.0, 1e-9);
    EXPECT_EQ(s.totals.unpriced_events, 1u);
    EXPECT_EQ(s.previous.tokens, 1'000'000u);
    EXPECT_NEAR(s.previous.cost_usd, 1.25, 1e-9);
    ASSERT_EQ(s.by_project.size(), 2u);
    EXPECT_EQ(s.by_project[0].label, "alpha");
    EXPECT_NE(s.by_project[0].key, "none");
    EXPECT_EQ(s.by_project[1].key, "none");
    ASSERT_EQ(s.by_tool.size(), 1u);
    EXPECT_EQ(s.by_tool[0].key, "claude_code");
    const std::map<std::string, uint64_t, std::less<>> accuracy{{"estimated", 1}, {"exact", 1}};
    EXPECT_EQ(s.by_accuracy, accuracy);

    // Any failing query fails the whole summary with the store's message,
    // the previous window's query included.
    for (int failingCall : {1, 2, 3}) {
        int calls = 0;
        store.setFaultHookForTesting([&](std::string_view sql) -> std::optional<std::string> {
            const bool isQuery = sql.find("FROM project") != std::string_view::npos ||
                                 sql.find("FROM usage_event u") != std::string_view::npos;
            if (isQuery && ++calls == failingCall) return "disk I/O error";
            return std::nullopt;
        });
        auto failed = analytics_summary(store, table(), w.from_ms, w.to_ms);
        ASSERT_FALSE(failed) << "call " << failingCall;
        EXPECT_EQ(failed.error().message, "disk I/O error");
    }
    store.setFaultHookForTesting({});
}

}  // namespace AnalyticsTests
