#include <gtest/gtest.h>

#include "countwell/tallyloom-core/accounts/CodexAttribution.h"
#include "tests/countwell/CodexTestSupport.h"

namespace tallyloom::CodexAttribution {
namespace {

using codextest::EventFixture;
using codextest::insertEvent;
using codextest::insertReading;
using codextest::ReadingFixture;
using codextest::StoreFixture;

constexpr int64_t kT0 = 1700000000000;  // ms
constexpr int64_t kMinute = 60000;
constexpr int64_t kHour = 3600000;
constexpr int64_t kDay = 86400000;
constexpr int64_t kResetA = 1700000000 + 5 * 86400;  // seconds
constexpr int64_t kResetB = kResetA + 3 * 86400;

// A live reading of one account: its weekly window and a started five-hour window.
void accountReading(UsageStore& store, int64_t ts, const std::string& account, int64_t weeklyReset,
                    double weeklyUsed = 30, std::optional<int64_t> shortReset = std::nullopt) {
    insertReading(store, {.ts = ts,
                          .window = "seven_day",
                          .used = weeklyUsed,
                          .resetsAt = weeklyReset,
                          .account = account,
                          .source = "live"});
    insertReading(store, {.ts = ts,
                          .window = "five_hour",
                          .used = 10,
                          .resetsAt = shortReset.value_or(ts / 1000 + 3600),
                          .account = account,
                          .source = "live"});
}

// A reading copied from a log: no account.
void logReading(UsageStore& store, int64_t ts, int64_t weeklyReset, double weeklyUsed,
                std::optional<int64_t> shortReset = std::nullopt) {
    insertReading(store, {.ts = ts, .window = "seven_day", .used = weeklyUsed, .resetsAt = weeklyReset});
    insertReading(store,
                  {.ts = ts, .window = "five_hour", .used = 10, .resetsAt = shortReset.value_or(ts / 1000 + 3600)});
}

std::string eventOwners(StoreFixture& fx) {
    return codextest::rows(fx.db(), "SELECT key, owner FROM usage_event ORDER BY key");
}

std::string readingOwners(StoreFixture& fx) {
    return codextest::rows(fx.db(),
                           "SELECT ts_ms - " + std::to_string(kT0) +
                               ", limit_id, window, owner FROM limit_snapshot ORDER BY ts_ms, limit_id, window");
}

void attribute(StoreFixture& fx) {
    Status s = attribute_codex_owners(fx.store());
    ASSERT_TRUE(s.ok()) << s.error().message;
}

TEST(AttributionTests, ResetValuesClusterWithinTwoMinutes) {
    EXPECT_EQ(cluster_resets({1000, 1121}), (std::vector<ResetRange>{{1000, 1000}, {1121, 1121}}));
    EXPECT_EQ(cluster_resets({1121, 1000, 1060, 1000}), (std::vector<ResetRange>{{1000, 1121}}));
    EXPECT_TRUE(cluster_resets({}).empty());

    const std::vector<ResetRange> ranges = {{1000, 1100}, {2000, 2000}};
    const std::vector<std::pair<int64_t, std::optional<size_t>>> lookups = {
        {880, 0}, {879, std::nullopt}, {1220, 0}, {1221, std::nullopt}, {1880, 1}, {2120, 1}, {2121, std::nullopt}};
    for (const auto& [x, expected] : lookups) EXPECT_EQ(find_cluster(ranges, x), expected) << x;
}

TEST(AttributionTests, SpansConflictOnlyBeyondTenMinutesOfOverlap) {
    EXPECT_FALSE(spans_overlap({{0, 20 * kMinute}, {10 * kMinute, 40 * kMinute}}));  // touch for exactly 10 minutes
    EXPECT_TRUE(spans_overlap({{0, 20 * kMinute + 1}, {10 * kMinute, 40 * kMinute}}));
    EXPECT_TRUE(spans_overlap({{5 * kHour, 6 * kHour}, {0, kHour}, {0, 10 * kHour}}));  // order does not matter
    EXPECT_FALSE(spans_overlap({{0, kHour}, {2 * kHour, 3 * kHour}}));
}

TEST(AttributionTests, WindowIsFreshOnlyWhenBarelyUsedAndResettingAWholeWindowAhead) {
    const int64_t ts = kT0;
    const int64_t fullWeekAhead = ts / 1000 + 10080 * 60;
    EXPECT_TRUE(window_is_fresh(10080, fullWeekAhead, 0.5, ts));
    EXPECT_TRUE(window_is_fresh(10080, fullWeekAhead - 120, 0.9, ts));  // two minutes of margin
    EXPECT_FALSE(window_is_fresh(10080, fullWeekAhead - 121, 0.9, ts));
    EXPECT_FALSE(window_is_fresh(10080, fullWeekAhead, 1.0, ts));
    EXPECT_FALSE(window_is_fresh(10080, fullWeekAhead, std::nullopt, ts));
}

TEST(AttributionTests, TwoAccountsWithFarApartResetsSplitCleanly) {
    StoreFixture fx;
    UsageStore& store = fx.store();
    accountReading(store, kT0, "A", kResetA);
    accountReading(store, kT0 + kHour, "A", kResetA);
    accountReading(store, kT0 + 2 * kDay, "B", kResetB);
    accountReading(store, kT0 + 2 * kDay + kHour, "B", kResetB);
    // A log reading in A's cluster, and another limit of the same time and source.
    logReading(store, kT0 + 30 * kMinute, kResetA + 30, 40);
    insertReading(store, {.ts = kT0 + 30 * kMinute, .window = "five_hour", .used = 3, .limitId = "codex_other"});

    insertEvent(store, {.key = "a-edge", .ts = kT0 + 10 * kMinute, .thread = "t1", .limitReset = kResetA + 30 + 120});
    insertEvent(store, {.key = "a-low", .ts = kT0 + 20 * kMinute, .thread = "t2", .limitReset = kResetA - 120});
    insertEvent(store, {.key = "b", .ts = kT0 + 2 * kDay, .thread = "t3", .limitReset = kResetB});
    insertEvent(store, {.key = "outside", .ts = kT0 + 40 * kMinute, .thread = "t4", .limitReset = kResetA + 30 + 121});
    attribute(fx);

    EXPECT_EQ(eventOwners(fx), "a-edge|A\na-low|A\nb|B\noutside|<null>\n");
    EXPECT_EQ(readingOwners(fx),
              "0|codex|five_hour|A\n0|codex|seven_day|A\n"
              "1800000|codex|five_hour|A\n1800000|codex|seven_day|A\n"
              "1800000|codex_other|five_hour|A\n"
              "3600000|codex|five_hour|A\n3600000|codex|seven_day|A\n"
              "172800000|codex|five_hour|B\n172800000|codex|seven_day|B\n"
              "176400000|codex|five_hour|B\n176400000|codex|seven_day|B\n");
}

TEST(AttributionTests, InterleavedAccountsGiveNoDefaultOwner) {
    StoreFixture fx;
    UsageStore& store = fx.store();
    accountReading(store, kT0, "A", kResetA);
    accountReading(store, kT0 + kHour, "B", kResetB);
    accountReading(store, kT0 + 2 * kHour, "A", kResetA);
    accountReading(store, kT0 + 3 * kHour, "B", kResetB);
    // No window, no account, no event at its time: nothing says whose it is.
    insertReading(store, {.ts = kT0 + 5 * kHour, .window = "five_hour", .used = 3, .limitId = "codex_other"});

    insertEvent(store, {.key = "a", .ts = kT0 + 10 * kMinute, .thread = "t1", .limitReset = kResetA});
    insertEvent(store, {.key = "b", .ts = kT0 + 70 * kMinute, .thread = "t2", .limitReset = kResetB});
    insertEvent(store, {.key = "lone", .ts = kT0 + 80 * kMinute, .thread = "t3"});
    attribute(fx);

    EXPECT_EQ(eventOwners(fx), "a|A\nb|B\nlone|<null>\n");
    EXPECT_EQ(codextest::rows(fx.db(), "SELECT owner FROM limit_snapshot WHERE limit_id = 'codex_other'"), "?\n");
}

TEST(AttributionTests, OneKnownAccountOwnsEverything) {
    StoreFixture fx;
    UsageStore& store = fx.store();
    accountReading(store, kT0, "A", kResetA);
    insertEvent(store, {.key = "no-reset", .ts = kT0 + kDay, .thread = "t1"});
    insertEvent(store, {.key = "vouched", .ts = kT0 + kDay, .thread = "t2", .creator = "A"});
    insertReading(store, {.ts = kT0 + 5 * kHour, .window = "five_hour", .used = 3, .limitId = "codex_other"});
    attribute(fx);

    EXPECT_EQ(eventOwners(fx), "no-reset|A\nvouched|A\n");
    EXPECT_EQ(codextest::rows(fx.db(), "SELECT DISTINCT owner FROM limit_snapshot"), "A\n");
}

TEST(AttributionTests, InterleavedReadingsInOneClusterLeaveItWithoutOwner) {
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, double>> weekly;  // time after kT0, percent
        std::vector<int64_t> shortResets;  // per reading; empty: one hour after it
        const char* creatorless;  // owner of the event without creator
    };
    const int64_t s1 = kT0 / 1000 + 4 * 3600;
    const int64_t s2 = s1 + 2 * 3600;
    const std::vector<Case> cases = {
        {"climb of 20 points in 10 minutes", {{0, 60}, {kHour, 45}, {kHour + 10 * kMinute, 65}}, {}, "<null>"},
        {"the same climb over an hour", {{0, 60}, {kHour, 45}, {2 * kHour, 65}}, {}, "C"},
        {"two five-hour windows in parallel",
         {{0, 20}, {kHour, 21}, {2 * kHour, 22}, {3 * kHour, 23}},
         {s1, s2, s1, s2},
         "<null>"},
    };
    const int64_t resetC = kResetA;
    for (const Case& c : cases) {
        StoreFixture fx;
        for (size_t i = 0; i < c.weekly.size(); ++i) {
            std::optional<int64_t> shortReset;
            if (!c.shortResets.empty()) shortReset = c.shortResets[i];
            logReading(fx.store(), kT0 + c.weekly[i].first, resetC, c.weekly[i].second, shortReset);
        }
        insertEvent(fx.store(),
                    {.key = "vouched", .ts = kT0 + 5 * kMinute, .thread = "t1", .limitReset = resetC, .creator = "C"});
        insertEvent(fx.store(), {.key = "plain", .ts = kT0 + 6 * kMinute, .thread = "t2", .limitReset = resetC});
        attribute(fx);
        EXPECT_EQ(eventOwners(fx), std::string("plain|") + c.creatorless + "\nvouched|C\n") << c.name;
    }
}

TEST(AttributionTests, ThreadNeighboursDecideEventsWithoutEvidence) {
    StoreFixture fx;
    UsageStore& store = fx.store();
    accountReading(store, kT0, "A", kResetA);
    accountReading(store, kT0 + 2 * kDay, "B", kResetB);
    // Same thread, A on both sides.
    insertEvent(store, {.key = "s1", .ts = kT0 + 1 * kMinute, .session = "s", .thread = "t", .limitReset = kResetA});
    insertEvent(store, {.key = "s2", .ts = kT0 + 2 * kMinute, .session = "s", .thread = "t"});
    insertEvent(store, {.key = "s3", .ts = kT0 + 3 * kMinute, .session = "s", .thread = "t", .limitReset = kResetA});
    // A before, B after: the default owner, which two accounts do not have.
    insertEvent(store, {.key = "u1", .ts = kT0 + 1 * kMinute, .session = "u", .limitReset = kResetA});
    insertEvent(store, {.key = "u2", .ts = kT0 + 2 * kMinute, .session = "u"});
    insertEvent(store, {.key = "u3", .ts = kT0 + 2 * kDay, .session = "u", .limitReset = kResetB});
    // Only a neighbour before: not enough.
    insertEvent(store, {.key = "v1", .ts = kT0 + 1 * kMinute, .session = "v", .limitReset = kResetA});
    insertEvent(store, {.key = "v2", .ts = kT0 + 2 * kMinute, .session = "v"});
    attribute(fx);

    EXPECT_EQ(eventOwners(fx), "s1|A\ns2|A\ns3|A\nu1|A\nu2|<null>\nu3|B\nv1|A\nv2|<null>\n");
}

TEST(AttributionTests, SecondRunOverTheSameDataWritesNothing) {
    StoreFixture fx;
    UsageStore& store = fx.store();
    accountReading(store, kT0, "A", kResetA);
    accountReading(store, kT0 + 2 * kDay, "B", kResetB);
    insertReading(store, {.ts = kT0 + 5 * kHour, .window = "five_hour", .used = 3, .limitId = "codex_other"});
    insertEvent(store, {.key = "a", .ts = kT0 + kMinute, .limitReset = kResetA});
    insertEvent(store, {.key = "none", .ts = kT0 + 2 * kMinute});

    int64_t before = sqlite3_total_changes64(fx.db());
    attribute(fx);
    int64_t afterFirst = sqlite3_total_changes64(fx.db());
    EXPECT_GT(afterFirst, before);
    const std::string firstOwners = eventOwners(fx) + readingOwners(fx);

    attribute(fx);
    EXPECT_EQ(sqlite3_total_changes64(fx.db()), afterFirst);
    EXPECT_EQ(eventOwners(fx) + readingOwners(fx), firstOwners);
}

TEST(AttributionTests, StoreErrorWritesNoOwnerAtAll) {
    StoreFixture fx;
    UsageStore& store = fx.store();
    accountReading(store, kT0, "A", kResetA);
    insertEvent(store, {.key = "a", .ts = kT0 + kMinute, .limitReset = kResetA});
    store.setFaultHookForTesting([](std::string_view sql) -> std::optional<std::string> {
        if (sql.find("UPDATE limit_snapshot") != std::string_view::npos) return "disk I/O error";
        return std::nullopt;
    });
    Status s = attribute_codex_owners(store);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message, "disk I/O error");
    store.setFaultHookForTesting(nullptr);
    EXPECT_EQ(eventOwners(fx), "a|<null>\n");  // the event update was rolled back
}

TEST(AttributionTests, LastOwnerBeforeSkipsTheExcludedOwner) {
    StoreFixture fx;
    UsageStore& store = fx.store();
    insertReading(store, {.ts = kT0, .window = "five_hour", .owner = "A"});
    insertReading(store, {.ts = kT0 + kHour, .window = "five_hour", .owner = "B"});
    insertReading(store, {.ts = kT0 + 2 * kHour, .window = "five_hour"});

    auto check = [&](std::optional<std::string> excluded, int64_t ts) {
        auto result = last_codex_owner_before(store, excluded, ts);
        EXPECT_TRUE(result.ok());
        return result.ok() ? *result : std::nullopt;
    };
    using Found = std::optional<std::optional<std::string>>;
    EXPECT_EQ(check(std::nullopt, kT0 + 3 * kHour), Found(std::optional<std::string>("B")));
    EXPECT_EQ(check("B", kT0 + 3 * kHour), Found(std::optional<std::string>()));
    EXPECT_EQ(check("B", kT0 + kHour), Found(std::optional<std::string>("A")));
    EXPECT_EQ(check(std::nullopt, kT0 - 1), Found());
}

}  // namespace
}  // namespace tallyloom::CodexAttribution
