#include "IslandCore/AIUsage/AIUsageSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace {

using Json = nlohmann::json;
using Limit = UsageSnapshot::Limit;

// A snapshot line as countwell writes it, with one limit, one row per group
// list and every source.
Json snapshotLine() {
    return Json::parse(R"({
        "schema_version": 1, "type": "snapshot", "generated_ms": 1767225600123, "period": "today",
        "totals": {"tokens": 1200, "cost_usd": 1.5, "events": 3, "unpriced_events": 0, "cache_savings_usd": 0.25},
        "previous": {"tokens": 10, "cost_usd": 0},
        "by_tool": [{"key": "claude_code", "label": "claude_code", "tokens": 1200, "cost_usd": 1.5, "events": 3}],
        "by_model": [{"key": "claude-opus-4-6", "label": "claude-opus-4-6", "tokens": 1200, "cost_usd": 1.5, "events": 3}],
        "by_project": [{"key": "p1", "label": "app", "tokens": 1200, "cost_usd": 1.5, "events": 3}],
        "by_accuracy": [],
        "limits": [{"provider": "anthropic", "limit_id": null, "window": "five_hour", "window_minutes": 300,
                    "used_pct": 42.5, "resets_at_ms": 1767240000000, "observed_ms": 1767225000000,
                    "state": "fresh", "accuracy": "exact", "plan": "max", "source": "log",
                    "forecast": {"kind": "fills", "rate_per_hour": 10.5, "fills_at_ms": 1767236000000, "at_reset_pct": 100}}],
        "sources": [{"id": "claude_code", "found": true, "files": 2}, {"id": "codex", "found": false, "files": 0}],
        "new_events": 3,
        "live": [{"tool": "claude", "status": "ok", "last_read_ms": 1767225000000, "next_read_ms": 1767225300000, "readings": 1}],
        "pricing_as_of": "2026-01-15"
    })");
}

const UsageSnapshot* snapshotOf(const std::optional<UsageMessage>& message) {
    return message ? message->snapshot() : nullptr;
}

TEST(UsageMessageParse, AFullSnapshotLineDecodesEveryField) {
    const auto message = AIUsageSupport::parse(snapshotLine().dump());
    const UsageSnapshot* s = snapshotOf(message);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->generatedMs, 1767225600123);
    EXPECT_EQ(s->period, "today");
    EXPECT_EQ(s->totals, (UsageSnapshot::Totals{1200, 1.5, 3, 0, 0.25}));
    EXPECT_EQ(s->previous, (UsageSnapshot::Totals{10, 0, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(s->byTool, (std::vector<UsageSnapshot::Group>{{"claude_code", "claude_code", 1200, 1.5}}));
    EXPECT_EQ(s->byProject.at(0).label, "app");
    ASSERT_EQ(s->limits.size(), 1u);
    const Limit& limit = s->limits[0];
    EXPECT_EQ(limit.id(), "anthropic//five_hour");
    EXPECT_EQ(limit.usedPct, 42.5);
    EXPECT_EQ(limit.resetsAtMs, 1767240000000);
    EXPECT_EQ(limit.plan, "max");
    EXPECT_EQ(limit.forecast, (UsageSnapshot::Forecast{"fills", 10.5, 1767236000000, 100.0}));
    EXPECT_TRUE(limit.isCurrent());
    EXPECT_EQ(s->sources.at(1), (UsageSnapshot::Source{"codex", false, 0}));
    ASSERT_TRUE(s->live.has_value());
    EXPECT_EQ(s->live->at(0), (UsageSnapshot::LiveStatus{"claude", "ok", std::nullopt, 1767225000000, 1767225300000}));
    EXPECT_EQ(s->pricingAsOf, "2026-01-15");
}

// One change to the fixture line each, and what the reader makes of it.
TEST(UsageMessageParse, RequiredAndOptionalKeysTable) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        bool decodes;
        std::function<void(const UsageSnapshot&)> check = nullptr;
    };
    const Case cases[] = {
        {"schema version 2", [](Json& j) { j["schema_version"] = 2; }, false},
        {"schema version as the string \"1\"", [](Json& j) { j["schema_version"] = "1"; }, false},
        {"type \"Snapshot\"", [](Json& j) { j["type"] = "Snapshot"; }, false},
        {"type \"progress\"", [](Json& j) { j["type"] = "progress"; }, false},
        {"empty type", [](Json& j) { j["type"] = ""; }, false},
        {"a limit without state", [](Json& j) { j["limits"][0].erase("state"); }, false},
        {"a limit with state null", [](Json& j) { j["limits"][0]["state"] = nullptr; }, false},
        {"a group row with cost_usd null", [](Json& j) { j["by_project"][0]["cost_usd"] = nullptr; }, false},
        {"previous without tokens",
         [](Json& j) {
             j["previous"] = {{"cost_usd", 1}};
         },
         false},
        {"\"plan\": 5", [](Json& j) { j["limits"][0]["plan"] = 5; }, false},
        {"files 2.5", [](Json& j) { j["sources"][0]["files"] = 2.5; }, false},
        {"found as 1", [](Json& j) { j["sources"][0]["found"] = 1; }, false},
        {"tokens as a string", [](Json& j) { j["totals"]["tokens"] = "1200"; }, false},
        {"tokens beyond int64", [](Json& j) { j["totals"]["tokens"] = 18446744073709551615ull; }, false},
        {"a top-level message that is not text", [](Json& j) { j["message"] = 3; }, false},
        {"a forecast without kind", [](Json& j) { j["limits"][0]["forecast"].erase("kind"); }, false},
        {"limits not an array", [](Json& j) { j["limits"] = Json::object(); }, false},
        {"a live entry without status", [](Json& j) { j["live"][0].erase("status"); }, false},
        {"forecast null", [](Json& j) { j["limits"][0]["forecast"] = nullptr; }, true,
         [](const UsageSnapshot& s) { EXPECT_FALSE(s.limits[0].forecast); }},
        {"no forecast key", [](Json& j) { j["limits"][0].erase("forecast"); }, true,
         [](const UsageSnapshot& s) { EXPECT_FALSE(s.limits[0].forecast); }},
        {"live absent", [](Json& j) { j.erase("live"); }, true,
         [](const UsageSnapshot& s) { EXPECT_EQ(s.live, std::nullopt); }},
        {"live []", [](Json& j) { j["live"] = Json::array(); }, true,
         [](const UsageSnapshot& s) { EXPECT_EQ(s.live, std::vector<UsageSnapshot::LiveStatus>{}); }},
        {"used_pct 140 stays", [](Json& j) { j["limits"][0]["used_pct"] = 140; }, true,
         [](const UsageSnapshot& s) { EXPECT_EQ(s.limits[0].usedPct, 140.0); }},
        {"cost_usd 3 is 3.0", [](Json& j) { j["totals"]["cost_usd"] = 3; }, true,
         [](const UsageSnapshot& s) { EXPECT_EQ(s.totals.costUSD, 3.0); }},
        {"int64 stays exact", [](Json& j) { j["totals"]["tokens"] = 9007199254740993ll; }, true,
         [](const UsageSnapshot& s) { EXPECT_EQ(s.totals.tokens, 9007199254740993ll); }},
        {"extra keys everywhere",
         [](Json& j) {
             j["extra"] = {1, 2};
             j["limits"][0]["extra"] = "x";
             j["by_tool"][0]["more"] = nullptr;
             j["totals"]["other"] = true;
         },
         true, [](const UsageSnapshot& s) { EXPECT_EQ(s, *snapshotOf(AIUsageSupport::parse(snapshotLine().dump()))); }},
        {"optional keys null",
         [](Json& j) {
             j["limits"][0]["used_pct"] = nullptr;
             j["limits"][0]["window_minutes"] = nullptr;
             j["pricing_as_of"] = nullptr;
             j["previous"] = nullptr;
         },
         true,
         [](const UsageSnapshot& s) {
             EXPECT_FALSE(s.limits[0].usedPct);
             EXPECT_FALSE(s.limits[0].windowMinutes);
             EXPECT_FALSE(s.pricingAsOf);
             EXPECT_FALSE(s.previous);
         }},
    };
    for (const Case& c : cases) {
        Json line = snapshotLine();
        c.change(line);
        const auto message = AIUsageSupport::parse(line.dump());
        EXPECT_EQ(snapshotOf(message) != nullptr, c.decodes) << c.what;
        if (c.check && snapshotOf(message)) c.check(*snapshotOf(message));
        if (!c.decodes) {
            EXPECT_FALSE(message.has_value()) << c.what;
        }
    }

    Json withoutLive = snapshotLine(), emptyLive = snapshotLine();
    withoutLive.erase("live");
    emptyLive["live"] = Json::array();
    EXPECT_NE(*AIUsageSupport::parse(withoutLive.dump()), *AIUsageSupport::parse(emptyLive.dump()))
        << "no live list and an empty one differ";
}

TEST(UsageMessageParse, OtherMessageTypes) {
    using Cli = UsageMessage::Cli;
    struct Case {
        std::string line;
        std::optional<UsageMessage> expected;
    };
    const Case cases[] = {
        {R"({"schema_version":1,"type":"error"})", UsageMessage{UsageMessage::Error{"unknown"}}},
        {R"({"schema_version":1,"type":"error","message":null})", UsageMessage{UsageMessage::Error{"unknown"}}},
        {R"({"schema_version":1,"type":"error","message":"cannot open archive: x"})",
         UsageMessage{UsageMessage::Error{"cannot open archive: x"}}},
        {R"({"schema_version":1,"type":"error","message":["x"]})", std::nullopt},
        {R"({"schema_version":1,"type":"version","bridge":"0.1.0","core":"abc"})",
         UsageMessage{UsageMessage::Version{"0.1.0"}}},
        {R"({"schema_version":1,"type":"version"})", UsageMessage{UsageMessage::Version{"?"}}},
        {R"({"schema_version":1,"type":"cli","found":{"claude":"/usr/bin/claude","codex":null,"antigravity":null}})",
         UsageMessage{Cli{{{"claude", "/usr/bin/claude"}, {"codex", std::nullopt}, {"antigravity", std::nullopt}}}}},
        {R"({"schema_version":1,"type":"cli"})", std::nullopt},
        {R"({"schema_version":1,"type":"cli","found":{"claude":3}})", std::nullopt},
        {R"({"schema_version":1,"type":"cli","found":[]})", std::nullopt},
        {"", std::nullopt},
        {"not json", std::nullopt},
        {"[1,2]", std::nullopt},
        {R"({"type":"error"})", std::nullopt},
        {R"({"schema_version":1,"type":"error"} trailing)", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AIUsageSupport::parse(c.line), c.expected) << c.line;
}

TEST(UsageMessageParse, LimitIdentityAndTitle) {
    const auto limit = [](std::optional<std::string> id, std::string provider = "anthropic",
                          std::string window = "five_hour") {
        Limit l;
        l.provider = std::move(provider);
        l.limitId = std::move(id);
        l.window = std::move(window);
        l.state = "fresh";
        return l;
    };
    EXPECT_EQ(limit(std::nullopt).id(), limit("").id()) << "no identifier and an empty one are the same limit";
    Limit other = limit(std::nullopt);
    other.usedPct = 3;
    other.accuracy = "estimated";
    EXPECT_EQ(other.id(), limit(std::nullopt).id());

    struct Case {
        Limit limit;
        const char* title;
        const char* id;
    };
    const Case cases[] = {
        {limit(std::nullopt), "Claude \u00B7 5 h", "anthropic//five_hour"},
        {limit("default"), "Claude \u00B7 5 h", "anthropic/default/five_hour"},
        {limit("anthropic"), "Claude \u00B7 5 h", "anthropic/anthropic/five_hour"},
        {limit("opus", "anthropic", "seven_day"), "Claude opus \u00B7 Week", "anthropic/opus/seven_day"},
        {limit("", "openai", "weekly"), "OpenAI \u00B7 Week", "openai//weekly"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.limit.title(), c.title);
        EXPECT_EQ(c.limit.id(), c.id);
    }
}

}  // namespace
