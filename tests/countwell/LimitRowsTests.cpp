#include <gtest/gtest.h>

#include "countwell/tallyloom-core/analytics/LimitRows.h"
#include "tests/countwell/CodexTestSupport.h"

namespace tallyloom::LimitRows {
namespace {

using codextest::EventFixture;
using codextest::insertEvent;
using codextest::insertReading;
using codextest::ReadingFixture;
using codextest::StoreFixture;

constexpr int64_t kNow = 1750000000000;
constexpr int64_t kMinute = 60000;
constexpr int64_t kHour = 3600000;
constexpr int64_t kDay = 24 * kHour;

int64_t secondsAt(int64_t ms) { return ms / 1000; }

std::vector<LimitRow> limitRows(StoreFixture& fx) {
    auto rows = query_analytics(fx.store(), kNow);
    EXPECT_TRUE(rows.ok()) << (rows.ok() ? "" : rows.error().message);
    return rows.ok() ? *rows : std::vector<LimitRow>{};
}

// "provider/limit_id/window state" of every row (hidden ones marked).
std::string describe(const std::vector<LimitRow>& rows) {
    std::string out;
    for (const LimitRow& r : rows) {
        out += std::string(toString(r.provider)) + "/" + r.limit_id + "/" + r.window + " " +
               std::string(toString(r.state));
        if (r.owner) out += " owner=" + *r.owner;
        if (!r.visible) out += " hidden";
        out += "\n";
    }
    return out;
}

ReadingFixture anthropic(int64_t ts, std::string window, std::optional<int64_t> resetsAt, double used = 40) {
    return {.ts = ts,
            .window = std::move(window),
            .used = used,
            .resetsAt = resetsAt,
            .limitId = "",
            .source = "claude_code_jsonl",
            .provider = "anthropic",
            .tool = "claude_code"};
}

TEST(LimitRowsTests, StateFollowsResetAgeAndLaterUsage) {
    struct Case {
        const char* name;
        int64_t age;
        std::optional<int64_t> resetsAt;
        std::vector<std::pair<int64_t, std::string>> usage;  // age of a claude_code event, its model
        LimitRow::State expected;
        bool forecast;
    };
    const std::vector<Case> cases = {
        {"reset passed", 3 * kMinute, secondsAt(kNow - kMinute), {}, LimitRow::State::reset, false},
        {"reset ahead", 3 * kMinute, secondsAt(kNow + 2 * kHour), {}, LimitRow::State::fresh, true},
        {"older than its window", 6 * kHour, std::nullopt, {}, LimitRow::State::stale, false},
        {"no reset, quiet since", 2 * kHour, std::nullopt, {}, LimitRow::State::fresh, false},
        {"no reset, used since", 2 * kHour, std::nullopt, {{kHour, "claude-sonnet-4"}}, LimitRow::State::behind, false},
        {"5 minutes old, used since",
         5 * kMinute,
         secondsAt(kNow + 2 * kHour),
         {{kMinute, "claude-sonnet-4"}},
         LimitRow::State::fresh,
         true},
        {"older than a day", kDay + 1, secondsAt(kNow + 2 * kHour), {}, LimitRow::State::behind, false},
        {"reset in year 3000", 2 * kHour, 32503680001, {{kHour, "claude-sonnet-4"}}, LimitRow::State::behind, false},
    };
    for (const Case& c : cases) {
        StoreFixture fx;
        insertReading(fx.store(), anthropic(kNow - c.age, "five_hour", c.resetsAt));
        int n = 0;
        for (const auto& [age, model] : c.usage)
            insertEvent(fx.store(),
                        {.key = "e" + std::to_string(n++), .ts = kNow - age, .tool = "claude_code", .model = model});
        auto rows = limitRows(fx);
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0].state, c.expected) << c.name;
        EXPECT_EQ(rows[0].forecast.has_value(), c.forecast) << c.name;
        if (c.resetsAt && *c.resetsAt >= kIgnoredResetSeconds) {
            EXPECT_EQ(rows[0].resets_at, std::nullopt) << c.name;
        }
    }
}

TEST(LimitRowsTests, UsageCoversALimitByToolFamilyAndModel) {
    struct Case {
        Provider provider;
        const char* limitId;
        const char* window;
        Tool tool;
        const char* model;
        bool covers;
    };
    const std::vector<Case> cases = {
        {Provider::anthropic, "", "seven_day_opus", Tool::claude_code, "Claude-OPUS-4-6", true},
        {Provider::anthropic, "", "seven_day_opus", Tool::claude_code, "claude-sonnet-4", false},
        {Provider::anthropic, "", "seven_day_opus", Tool::claude_desktop, "claude-opus-4-6", false},
        {Provider::anthropic, "", "seven_day_sonnet", Tool::claude_code, "claude-sonnet-4", true},
        {Provider::anthropic, "", "five_hour", Tool::claude_code, "anything", true},
        {Provider::openai, "codex", "five_hour", Tool::codex, "gpt-5", true},
        {Provider::openai, "codex", "five_hour", Tool::claude_code, "gpt-5", false},
        {Provider::google, "", "five_hour", Tool::antigravity, "claude", true},
        {Provider::google, "gemini", "five_hour", Tool::antigravity, "Gemini-2.5-pro", true},
        {Provider::google, "gemini", "five_hour", Tool::antigravity, "gemin", false},
        {Provider::google, "claude", "five_hour", Tool::antigravity, "gemini-2.5", false},
        {Provider::google, "claude", "five_hour", Tool::antigravity, "gem", true},
        {Provider::google, "claude", "five_hour", Tool::codex, "claude", false},
    };
    for (const Case& c : cases) {
        UsageRow row;
        row.tool = c.tool;
        row.model = c.model;
        EXPECT_EQ(reading_covers_row(c.provider, c.limitId, c.window, row), c.covers)
            << toString(c.provider) << " " << c.limitId << " " << c.window << " " << c.model;
    }

    UsageRow owned;
    owned.owner = "A";
    EXPECT_TRUE(owner_matches(owned, {}));
    EXPECT_TRUE(owner_matches(owned, {true, "A"}));
    EXPECT_FALSE(owner_matches(owned, {true, std::nullopt}));
    EXPECT_TRUE(owner_matches(UsageRow{}, {true, std::nullopt}));
}

TEST(LimitRowsTests, BehindOnlyCountsUsageOfTheSameLimit) {
    struct Case {
        const char* tool;
        const char* model;
        LimitRow::State expected;
    };
    const std::vector<Case> cases = {
        {"claude_code", "claude-opus-4-6", LimitRow::State::behind},
        {"claude_code", "claude-sonnet-4", LimitRow::State::fresh},
        {"claude_desktop", "claude-opus-4-6", LimitRow::State::fresh},
    };
    for (const Case& c : cases) {
        StoreFixture fx;
        insertReading(fx.store(), anthropic(kNow - 20 * kMinute, "seven_day_opus", secondsAt(kNow + 3 * kDay)));
        insertEvent(fx.store(), {.key = "e", .ts = kNow - 10 * kMinute, .tool = c.tool, .model = c.model});
        auto rows = limitRows(fx);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].state, c.expected) << c.tool << " " << c.model;
    }
}

TEST(LimitRowsTests, ReadingWithoutResetBorrowsALaterOneOfTheSameLimit) {
    for (bool later : {true, false}) {
        StoreFixture fx;
        const int64_t newest = kNow - 3 * kMinute;
        // A live reading of the same limit (it has an account, so the store
        // keeps it as the newest of its own group), with a reset time.
        ReadingFixture other = anthropic(kNow - kHour, "five_hour", secondsAt(later ? kNow + 2 * kHour : newest));
        other.source = "live";
        other.account = "acct";
        insertReading(fx.store(), other);
        insertReading(fx.store(), anthropic(newest, "five_hour", std::nullopt));
        auto rows = limitRows(fx);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].observed_ms, newest);
        EXPECT_EQ(rows[0].source, "claude_code_jsonl");
        if (later) {
            EXPECT_EQ(rows[0].resets_at, secondsAt(kNow + 2 * kHour));
            EXPECT_EQ(rows[0].state, LimitRow::State::fresh);
            EXPECT_TRUE(rows[0].forecast.has_value());
        } else {
            EXPECT_EQ(rows[0].resets_at, std::nullopt);
            EXPECT_FALSE(rows[0].forecast.has_value());
        }
    }
}

TEST(LimitRowsTests, CodexAccountsShowOnlyTheNewestOwner) {
    StoreFixture fx;
    UsageStore& store = fx.store();
    const int64_t reset = secondsAt(kNow + 2 * kHour);
    insertReading(store,
                  {.ts = kNow - 10 * kMinute, .window = "five_hour", .used = 10, .resetsAt = reset, .owner = "A"});
    insertReading(store,
                  {.ts = kNow - 5 * kMinute, .window = "five_hour", .used = 20, .resetsAt = reset, .owner = "B"});
    insertReading(store, {.ts = kNow - kMinute, .window = "seven_day", .used = 5, .resetsAt = reset, .owner = "?"});
    auto rows = limitRows(fx);
    EXPECT_EQ(describe(rows),
              "openai/codex/five_hour fresh owner=B\n"
              "openai/codex/five_hour fresh owner=A hidden\n");
    EXPECT_EQ(limit_rows_json(rows).size(), 1u);

    // With one known account, owners play no part and "?" readings count.
    StoreFixture single;
    insertReading(single.store(),
                  {.ts = kNow - 10 * kMinute, .window = "five_hour", .used = 10, .resetsAt = reset, .owner = "A"});
    insertReading(single.store(),
                  {.ts = kNow - kMinute, .window = "seven_day", .used = 5, .resetsAt = reset, .owner = "?"});
    EXPECT_EQ(describe(limitRows(single)), "openai/codex/five_hour fresh\nopenai/codex/seven_day fresh\n");
}

TEST(LimitRowsTests, APlanChangeDropsTheOldPlansLimits) {
    StoreFixture fx;
    ReadingFixture oldWeek = anthropic(kNow - 7 * kDay, "seven_day", secondsAt(kNow + kDay));
    oldWeek.plan = "pro";
    ReadingFixture newFive = anthropic(kNow - 3 * kMinute, "five_hour", secondsAt(kNow + kHour));
    newFive.plan = "max";
    ReadingFixture noPlan = anthropic(kNow - 8 * kDay, "seven_day_opus", secondsAt(kNow + kDay));
    for (const ReadingFixture& r : {oldWeek, newFive, noPlan}) insertReading(fx.store(), r);
    EXPECT_EQ(describe(limitRows(fx)), "anthropic//five_hour fresh\nanthropic//seven_day_opus behind\n");
}

TEST(LimitRowsTests, RowsComeInProviderVisibilityOwnerWindowOrder) {
    StoreFixture fx;
    UsageStore& store = fx.store();
    const int64_t ts = kNow - 3 * kMinute;
    const std::optional<int64_t> reset = secondsAt(kNow + kHour);
    for (const char* window : {"seven_day_sonnet", "weird", "seven_day", "seven_day_opus", "five_hour"})
        insertReading(store, anthropic(ts, window, reset));
    insertReading(store, {.ts = ts,
                          .window = "90m",
                          .used = 1,
                          .resetsAt = reset,
                          .limitId = "gemini",
                          .source = "live",
                          .provider = "google",
                          .tool = "antigravity"});
    insertReading(store, {.ts = ts,
                          .window = "90m",
                          .used = 1,
                          .resetsAt = reset,
                          .limitId = "claude",
                          .source = "live",
                          .provider = "google",
                          .tool = "antigravity"});
    insertReading(store, {.ts = ts,
                          .window = "one_day",
                          .used = 1,
                          .resetsAt = reset,
                          .limitId = "",
                          .source = "live",
                          .provider = "google",
                          .tool = "antigravity"});
    // Two Codex accounts: B is newest, so A's rows are hidden and come after.
    insertReading(store, {.ts = ts - kMinute, .window = "seven_day", .used = 1, .resetsAt = reset, .owner = "A"});
    insertReading(store, {.ts = ts - kMinute, .window = "five_hour", .used = 1, .resetsAt = reset, .owner = "A"});
    insertReading(store, {.ts = ts, .window = "seven_day", .used = 1, .resetsAt = reset, .owner = "B"});
    EXPECT_EQ(describe(limitRows(fx)),
              "anthropic//five_hour fresh\n"
              "anthropic//seven_day fresh\n"
              "anthropic//seven_day_opus fresh\n"
              "anthropic//seven_day_sonnet fresh\n"
              "anthropic//weird fresh\n"
              "google/claude/90m fresh\n"
              "google/gemini/90m fresh\n"
              "google//one_day fresh\n"
              "openai/codex/seven_day fresh owner=B\n"
              "openai/codex/five_hour fresh owner=A hidden\n"
              "openai/codex/seven_day fresh owner=A hidden\n");
}

TEST(LimitRowsTests, VisibleRowsWriteEveryMember) {
    StoreFixture fx;
    ReadingFixture r = anthropic(kNow - 3 * kMinute, "five_hour", secondsAt(kNow + 2 * kHour), 80);
    r.plan = "max";
    insertReading(fx.store(), r);
    // The five-hour window started three hours ago: 80 points in 3 hours fill it in 45 minutes.
    ReadingFixture start = anthropic(kNow - 3 * kHour, "five_hour", secondsAt(kNow + 2 * kHour), 0);
    insertReading(fx.store(), start);
    insertReading(fx.store(), anthropic(kNow - kMinute, "weird", std::nullopt));
    nlohmann::ordered_json json = limit_rows_json(limitRows(fx));
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0].dump(), R"({"provider":"anthropic","limit_id":"","window":"five_hour","window_minutes":300,)"
                              R"("used_pct":80.0,"resets_at_ms":1750007200,"observed_ms":1749999820000,)"
                              R"("state":"fresh","accuracy":"exact","plan":"max","source":"claude_code_jsonl",)"
                              R"("forecast":{"kind":"fills","rate_per_hour":26.666666666666668,)"
                              R"("fills_at_ms":1750002700000,"at_reset_pct":null}})");
    EXPECT_EQ(json[1]["window_minutes"], nullptr);
    EXPECT_EQ(json[1]["resets_at_ms"], nullptr);
    EXPECT_EQ(json[1]["forecast"], nullptr);
}

TEST(LimitRowsTests, AStoreErrorFailsTheWholeList) {
    StoreFixture fx;
    insertReading(fx.store(), anthropic(kNow - 3 * kMinute, "five_hour", secondsAt(kNow + 2 * kHour)));
    fx.store().setFaultHookForTesting([](std::string_view sql) -> std::optional<std::string> {
        if (sql.find("used_pct IS NOT NULL") != std::string_view::npos) return "database is locked";
        return std::nullopt;
    });
    auto rows = query_analytics(fx.store(), kNow);
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.error().message, "database is locked");
}

}  // namespace
}  // namespace tallyloom::LimitRows
