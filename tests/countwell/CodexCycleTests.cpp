#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "countwell/tallyloom-core/core/ShortHash.h"
#include "countwell/tallyloom-core/cycle/SnapshotCycle.h"
#include "countwell/tallyloom-core/pricing/PricingTable.h"
#include "tests/countwell/CodexTestSupport.h"

namespace tallyloom {
namespace {

using nlohmann::json;

int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string line(int64_t ts, const char* type, const json& payload) {
    return json{{"timestamp", testing::isoUtc(ts)}, {"type", type}, {"payload", payload}}.dump() + "\n";
}

// A Codex rollout in a fake home brings rows, owners and limit rows into one snapshot.
TEST(CodexCycleTests, RolloutGivesOwnedRowsAndForecastLimits) {
    codextest::StoreFixture fx;
    const std::filesystem::path home = fx.dir() / "home";
    const std::string id = "0199aaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
    const std::filesystem::path rollout =
        home / ".codex/sessions/2026/01/01" / ("rollout-2026-01-01T00-00-00-" + id + ".jsonl");
    const int64_t now = wallClockMs();
    const int64_t start = now - 20 * 60000;
    const int64_t nowSeconds = now / 1000;
    const json limits = {
        {"limit_id", "codex"},
        {"primary", {{"window_minutes", 300}, {"used_percent", 40.0}, {"resets_at", nowSeconds + 2 * 3600}}},
        {"secondary", {{"window_minutes", 10080}, {"used_percent", 10.0}, {"resets_at", nowSeconds + 3 * 86400}}}};
    const json usage = {{"input_tokens", 1000}, {"output_tokens", 50}};
    testing::writeFile(rollout, line(start, "session_meta",
                                     {{"id", id},
                                      {"timestamp", testing::isoUtc(start)},
                                      {"cwd", "/work/app"},
                                      {"creator_account_id", "account-1"}}) +
                                    line(start + 1000, "turn_context", {{"model", "gpt-5-codex"}}) +
                                    line(now - 10 * 60000, "event_msg",
                                         {{"type", "token_count"},
                                          {"info", {{"total_token_usage", usage}, {"last_token_usage", usage}}},
                                          {"rate_limits", limits}}));

    const PricingTable table = PricingTable::load_bundled();
    SnapshotCycle::Environment environment;
    environment.read_env = [&home] {
        ToolEnv env;
        env.set_home(home);
        return env;
    };
    environment.report_failure = [](const SourceFile& file, std::string_view reason) {
        ADD_FAILURE() << file.path << ": " << reason;
    };
    auto snapshot = SnapshotCycle::build_snapshot(fx.store(), table, "today", json::array(), environment);
    ASSERT_TRUE(snapshot.ok()) << snapshot.error().message;

    const auto& rows = (*snapshot)["limits"];
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    EXPECT_EQ(rows[0]["window"], "five_hour");
    EXPECT_EQ(rows[1]["window"], "seven_day");
    EXPECT_EQ(rows[0]["state"], "fresh");
    EXPECT_EQ(rows[0]["forecast"]["kind"], "safe");
    EXPECT_EQ(rows[1]["resets_at_ms"], nowSeconds + 3 * 86400);
    // The one account the log vouched for owns the event and the readings.
    const std::string owner = short_hash("account-1");
    EXPECT_EQ(codextest::rows(fx.db(), "SELECT owner FROM usage_event"), owner + "\n");
    EXPECT_EQ(codextest::rows(fx.db(), "SELECT DISTINCT owner FROM limit_snapshot"), owner + "\n");

    // New lines without new evidence: attribution runs again but changes no owner.
    testing::writeFile(rollout, line(now - 60000, "turn_context", {{"model", "gpt-5-codex"}}), true);
    const int64_t before = sqlite3_total_changes64(fx.db());
    snapshot = SnapshotCycle::build_snapshot(fx.store(), table, "today", json::array(), environment);
    ASSERT_TRUE(snapshot.ok());
    EXPECT_EQ(sqlite3_total_changes64(fx.db()) - before, 1);  // the checkpoint only
}

}  // namespace
}  // namespace tallyloom
