#include <gtest/gtest.h>

#include <ctime>

#include "countwell/tallyloom-core/core/ShortHash.h"
#include "countwell/tallyloom-core/sources/CodexRolloutParser.h"
#include "countwell/tallyloom-core/sources/CodexRolloutState.h"
#include "countwell/tallyloom-core/ingest/IngestDriver.h"
#include "tests/countwell/CodexTestSupport.h"

namespace tallyloom::codex_rollout {
namespace {

using codextest::StoreFixture;
using nlohmann::json;

constexpr int64_t kT0 = 1760000000000;  // ms, in the past
constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60000;
const std::string kParent = "11111111-2222-3333-4444-555555555555";
const std::string kFork = "66666666-7777-8888-9999-aaaaaaaaaaaa";

std::string line(const char* type, int64_t ts, json payload) {
    return json{{"timestamp", testing::isoUtc(ts)}, {"type", type}, {"payload", std::move(payload)}}.dump() + "\n";
}

std::string sessionMeta(int64_t ts, const std::string& id, json extra = json::object()) {
    json payload = {{"id", id}, {"timestamp", testing::isoUtc(ts)}, {"cwd", "/work/app"}, {"originator", "codex_cli"}};
    payload.update(extra);
    return line("session_meta", ts, payload);
}

std::string turnContext(int64_t ts, const std::string& model) {
    return line("turn_context", ts, {{"model", model}, {"cwd", "/work/app"}});
}

json usage(int64_t input, int64_t cached, int64_t output, int64_t reasoning = 0, int64_t cacheWrite = 0) {
    return {{"input_tokens", input},
            {"cached_input_tokens", cached},
            {"cache_write_input_tokens", cacheWrite},
            {"output_tokens", output},
            {"reasoning_output_tokens", reasoning}};
}

json rateLimits(int64_t weeklyReset, double used = 12.5) {
    return {{"limit_id", "codex"},
            {"plan_type", "plus"},
            {"primary", {{"window_minutes", 300}, {"used_percent", used}, {"resets_at", weeklyReset - 86400}}},
            {"secondary", {{"window_minutes", 10080}, {"used_percent", 3}, {"resets_at", weeklyReset}}}};
}

// A token_count record: the running total and the last request's usage.
std::string tokenCount(int64_t ts, const json& total, const json& last, const json& limits = nullptr) {
    json info = json::object();
    if (!total.is_null()) info["total_token_usage"] = total;
    if (!last.is_null()) info["last_token_usage"] = last;
    json payload = {{"type", "token_count"}, {"info", info}};
    if (!limits.is_null()) payload["rate_limits"] = limits;
    return line("event_msg", ts, payload);
}

std::string itemCompleted(int64_t ts, const json& item, const json& extra = json::object()) {
    json payload = {{"type", "item_completed"}, {"item", item}};
    payload.update(extra);
    return line("event_msg", ts, payload);
}

std::filesystem::path rolloutPath(const std::filesystem::path& dir, const std::string& id) {
    return dir / ("rollout-2025-10-09T08-53-20-" + id + ".jsonl");
}

ParserOutput parseAll(const std::filesystem::path& path, uint64_t start = 0, const json& state = nullptr) {
    auto out = parse(path, start, state);
    EXPECT_TRUE(out.ok()) << (out.ok() ? "" : out.error().message);
    return out.ok() ? std::move(out).value() : ParserOutput{};
}

std::vector<std::string> eventKeys(const ParserOutput& out) {
    std::vector<std::string> keys;
    for (const UsageEvent& e : out.events) keys.push_back(e.key);
    return keys;
}

// Reads a rollout into the store through the ingest driver.
void ingestRollout(UsageStore& store, const std::filesystem::path& path) {
    IngestOutcome outcome =
        ingest::ingest_file(store, path, "file-" + path.filename().string(), ParserKind::codex_rollout);
    ASSERT_NE(outcome.kind, IngestOutcome::Kind::failed) << outcome.message;
}

std::string eventRows(sqlite3* db) {
    return codextest::rows(db,
                           "SELECT key, ts_ms, model, session_id, input, cache_read, output, reasoning, "
                           "limit_reset, creator FROM usage_event ORDER BY key");
}

TEST(CodexParserTests, TokenCountBecomesOneEventWithTheLastUsage) {
    testing::TempDir dir;
    auto path = rolloutPath(dir.path(), kParent);
    testing::writeFile(
        path,
        sessionMeta(kT0, kParent, {{"git", {{"branch", "  main \n"}}}}) + turnContext(kT0 + kSecond, "gpt-5-codex") +
            tokenCount(kT0 + 2 * kSecond, usage(1200, 800, 300, 64), usage(100, 150, 40, 90)) +
            // The same total again: no second event, but its limits still count.
            tokenCount(kT0 + 3 * kSecond, usage(1200, 800, 300, 64), usage(100, 150, 40, 90), rateLimits(1760600000)));
    ParserOutput out = parseAll(path);
    ASSERT_EQ(out.events.size(), 1u);
    const UsageEvent& e = out.events[0];
    EXPECT_EQ(e.key, "cx:" + kParent + ":t1200-800-0-300-64");
    EXPECT_EQ(e.ts_ms, kT0 + 2 * kSecond);
    EXPECT_EQ(e.tool, Tool::codex);
    EXPECT_EQ(e.client, "codex_cli");
    EXPECT_EQ(e.model, "gpt-5-codex");
    EXPECT_EQ(e.project_path, "/work/app");
    EXPECT_EQ(e.session_id, kParent);
    EXPECT_EQ(e.input, 0u);  // 100 input of which 150 cached: floored at 0
    EXPECT_EQ(e.cache_read, 150u);
    EXPECT_EQ(e.output, 40u);
    EXPECT_EQ(e.reasoning, 40u);  // never above output
    EXPECT_EQ(e.request_input, 100u);
    EXPECT_EQ(e.source, "codex_rollout");
    EXPECT_EQ(e.branch, "main");
    EXPECT_EQ(e.agent, std::nullopt);
    EXPECT_EQ(e.thread_id, std::nullopt);
    EXPECT_EQ(e.limit_reset, std::nullopt);

    ASSERT_EQ(out.limits.size(), 2u);
    EXPECT_EQ(out.limits[0].window, "five_hour");
    EXPECT_EQ(out.limits[1].window, "seven_day");
    EXPECT_EQ(out.limits[1].resets_at, 1760600000);
    EXPECT_EQ(out.limits[0].used_pct, 12.5);
    EXPECT_EQ(out.limits[0].limit_id, "codex");
    EXPECT_EQ(out.limits[0].plan, "plus");
    EXPECT_EQ(out.limits[0].provider, Provider::openai);
    EXPECT_EQ(out.limits[0].account, std::nullopt);
    EXPECT_EQ(out.limits[0].ts_ms, kT0 + 3 * kSecond);
}

TEST(CodexParserTests, TotalsDecideEventKeysAndRepeats) {
    testing::TempDir dir;
    auto path = rolloutPath(dir.path(), kParent);
    const int64_t t = kT0;
    std::string text = sessionMeta(t, kParent);
    text += tokenCount(t + 1 * kSecond, usage(10, 0, 5), usage(10, 0, 5));
    text += tokenCount(t + 2 * kSecond, nullptr, usage(7, 0, 3));  // no total: keyed by offset, forgets the total
    const uint64_t noTotalOffset = text.size() - tokenCount(t + 2 * kSecond, nullptr, usage(7, 0, 3)).size();
    text += tokenCount(t + 3 * kSecond, usage(10, 0, 5), usage(10, 0, 5));  // equal to an earlier total: same key
    text += tokenCount(t + 4 * kSecond, usage(30, 0, 9), usage(0, 0, 0));  // nothing used: no event
    text += tokenCount(t + 5 * kSecond, usage(30, 0, 9), usage(20, 0, 4));  // total already remembered
    text += tokenCount(t + 6 * kSecond, usage(40, 0, 9), usage(-5, 0, 4));  // negative reads as 0
    testing::writeFile(path, text);

    ParserOutput out = parseAll(path);
    const std::string prefix = "cx:" + kParent;
    EXPECT_EQ(eventKeys(out),
              (std::vector<std::string>{prefix + ":t10-0-0-5-0", prefix + ":o" + std::to_string(noTotalOffset),
                                        prefix + ":t10-0-0-5-0", prefix + ":t40-0-0-9-0"}));
    EXPECT_EQ(out.events.back().input, 0u);
}

TEST(CodexParserTests, ForkSharingTheParentsTurnsGivesOneRowPerTurn) {
    testing::TempDir dir;
    StoreFixture fx;
    const std::string turn1 = tokenCount(kT0 + 2 * kSecond, usage(100, 0, 10), usage(100, 0, 10));
    const std::string turn2 = tokenCount(kT0 + 3 * kSecond, usage(250, 0, 30), usage(150, 0, 20));
    auto parent = rolloutPath(dir.path(), kParent);
    testing::writeFile(parent, sessionMeta(kT0, kParent) + turnContext(kT0 + kSecond, "gpt-5") + turn1 + turn2);
    // The fork copies the parent's history, then goes on with a turn of its own.
    auto fork = rolloutPath(dir.path(), kFork);
    testing::writeFile(fork, sessionMeta(kT0 + kMinute, kFork, {{"forked_from_id", kParent}}) +
                                 turnContext(kT0 + kMinute, "gpt-5") + turn1 + turn2 +
                                 tokenCount(kT0 + 2 * kMinute, usage(400, 0, 40), usage(150, 0, 10)));
    ingestRollout(fx.store(), parent);
    ingestRollout(fx.store(), fork);

    EXPECT_EQ(codextest::rows(fx.db(), "SELECT key, session_id FROM usage_event ORDER BY ts_ms"),
              "cx:" + kParent + ":t100-0-0-10-0|" + kParent + "\n" + "cx:" + kParent + ":t250-0-0-30-0|" + kParent +
                  "\n" + "cx:" + kParent + ":t400-0-0-40-0|" + kFork + "\n");
}

TEST(CodexParserTests, ForkWithoutOriginTakesTheNextThreadAsItsOrigin) {
    testing::TempDir dir;
    auto path = rolloutPath(dir.path(), kFork);
    const int64_t weekly = 1760600000;
    std::string text = sessionMeta(kT0, kFork, {{"creator_account_id", "acct-1"}});
    text += sessionMeta(kT0 + 100, kParent);  // the parent's history follows
    text += tokenCount(kT0 + 200, usage(100, 0, 10), usage(100, 0, 10), rateLimits(weekly));
    const uint64_t stretchEnd = text.size();
    // More than 999 ms later: the lines belong to the fork again.
    text += tokenCount(kT0 + 1200, usage(300, 0, 20), usage(200, 0, 10), rateLimits(weekly));
    testing::writeFile(path, text);

    ParserOutput out = parseAll(path);
    ASSERT_EQ(out.events.size(), 2u);
    const std::string prefix = "cx:" + kParent;
    EXPECT_EQ(out.events[0].key, prefix + ":t100-0-0-10-0");
    EXPECT_EQ(out.events[0].session_id, kParent);
    EXPECT_EQ(out.events[0].creator, std::nullopt);
    EXPECT_EQ(out.events[1].key, prefix + ":t300-0-0-20-0");
    EXPECT_EQ(out.events[1].session_id, kFork);
    EXPECT_EQ(out.events[1].creator, short_hash("acct-1"));
    EXPECT_EQ(out.events[1].limit_reset, weekly);
    // The parent's stretch: a duplicate check against its legacy keys, no readings but a delete.
    ASSERT_EQ(out.legacy_checks.size(), 1u);
    EXPECT_EQ(out.legacy_checks[0].event_index, 0u);
    EXPECT_EQ(out.legacy_checks[0].legacy_id, kParent);
    ASSERT_EQ(out.delete_limits.size(), 1u);
    EXPECT_EQ(out.delete_limits[0].ts_ms, kT0 + 200);
    EXPECT_EQ(out.limits.size(), 2u);  // only the fork's own line
    EXPECT_EQ(State::from_json(out.new_state).threads.at(kFork).forked_from, kParent);
    EXPECT_LT(stretchEnd, out.end_offset);
}

TEST(CodexParserTests, StretchOfAnotherThreadEndsAfterAGapOverOneSecond) {
    for (int64_t gap : {999, 1000}) {
        testing::TempDir dir;
        auto path = rolloutPath(dir.path(), kFork);
        std::string text = sessionMeta(kT0, kFork, {{"forked_from_id", "x"}});
        text += sessionMeta(kT0, kParent, {{"forked_from_id", "y"}});
        text += tokenCount(kT0 + gap, usage(1, 0, 1), usage(1, 0, 1));
        testing::writeFile(path, text);
        ParserOutput out = parseAll(path);
        ASSERT_EQ(out.events.size(), 1u);
        EXPECT_EQ(out.events[0].session_id, gap == 999 ? kParent : kFork) << gap;
    }
}

TEST(CodexParserTests, ReplayRemovesLegacyKeysAcrossBatches) {
    testing::TempDir dir;
    StoreFixture fx;
    auto path = rolloutPath(dir.path(), kParent);
    // Each line asks for a delete and gives an event and two readings: 4 items,
    // so 2600 lines need two batches.
    std::string text = sessionMeta(kT0, kParent);
    std::vector<uint64_t> offsets;
    for (int i = 1; i <= 2600; ++i) {
        offsets.push_back(text.size());
        text += tokenCount(kT0 + i * kSecond, usage(i * 10, 0, i), usage(10, 0, 1), rateLimits(1760600000));
    }
    const uint64_t itemOffset = text.size();
    text += itemCompleted(kT0 + 2601 * kSecond, {{"type", "WebSearch"}, {"id", "w1"}});
    testing::writeFile(path, text);
    // Rows that an older version stored under offset keys: events of the
    // first and the last token line, the tool call of the item line.
    for (uint64_t offset : {offsets.front(), offsets.back()})
        codextest::insertEvent(fx.store(), {.key = "cx:" + kParent + ":" + std::to_string(offset), .ts = kT0});
    ASSERT_TRUE(fx.store()
                    .execute("INSERT INTO tool_call(key, ts_ms, tool, name) VALUES(?1, ?2, 'codex', 'web_search')",
                             {std::string_view("cxt:" + kParent + ":" + std::to_string(itemOffset)), kT0})
                    .ok());

    ParserOutput first = parseAll(path);
    EXPECT_GE(first.countedItems(), ParserOutput::kBatchItemLimit);
    EXPECT_TRUE(State::from_json(first.new_state).replaying);
    ParserOutput second = parseAll(path, first.end_offset, first.new_state);
    EXPECT_FALSE(second.delete_event_keys.empty());  // still replaying at a non-zero offset
    EXPECT_EQ(second.delete_event_keys.back(), "cx:" + kParent + ":" + std::to_string(offsets.back()));
    EXPECT_FALSE(State::from_json(second.new_state).replaying);

    ingestRollout(fx.store(), path);
    EXPECT_EQ(codextest::rows(fx.db(), "SELECT COUNT(*) FROM usage_event WHERE key GLOB 'cx:*:t*'"), "2600\n");
    EXPECT_EQ(codextest::rows(fx.db(), "SELECT COUNT(*) FROM usage_event WHERE key NOT GLOB 'cx:*:t*'"), "0\n");
    EXPECT_EQ(codextest::rows(fx.db(), "SELECT key FROM tool_call"), "cxt:iw1\n");

    // A resumed read (growth of the file) is no replay: no deletes.
    testing::writeFile(path, tokenCount(kT0 + 9000 * kSecond, usage(99999, 0, 9), usage(10, 0, 1)), true);
    ParserOutput resumed = parseAll(path, second.end_offset, second.new_state);
    EXPECT_TRUE(resumed.delete_event_keys.empty());
    EXPECT_EQ(resumed.events.size(), 1u);
}

TEST(CodexParserTests, RereadFromScratchGivesTheSameEvents) {
    testing::TempDir dir;
    StoreFixture fx;
    auto path = rolloutPath(dir.path(), kFork);
    std::string text = sessionMeta(kT0, kFork, {{"creator_account_id", "acct-1"}, {"forked_from_id", kParent}});
    text += turnContext(kT0, "gpt-5");
    for (int i = 1; i <= 5; ++i)
        text += tokenCount(kT0 + i * kSecond, usage(i * 100, 0, 10), usage(100, 0, 10), rateLimits(1760600000));
    text += itemCompleted(kT0 + 6 * kSecond, {{"type", "CommandExecution"}, {"exit_code", 0}});
    text += sessionMeta(kT0 + 7 * kSecond, "sub", {{"source", {{"subagent", "review"}}}, {"parent_thread_id", kFork}});
    text += tokenCount(kT0 + 7 * kSecond, usage(50, 0, 5), usage(50, 0, 5));
    testing::writeFile(path, text.substr(0, text.size() / 2));

    // Read in two steps (the file grows), then drop the Codex checkpoints and read it again.
    ingestRollout(fx.store(), path);
    testing::writeFile(path, text);
    ingestRollout(fx.store(), path);
    const std::string before = eventRows(fx.db()) + codextest::rows(fx.db(), "SELECT * FROM tool_call ORDER BY key") +
                               codextest::rows(fx.db(), "SELECT COUNT(*) FROM limit_snapshot");

    ASSERT_TRUE(fx.store().execute("DELETE FROM file_checkpoint WHERE parser = 'codex_rollout'").ok());
    ingestRollout(fx.store(), path);
    EXPECT_EQ(codextest::rows(fx.db(), "SELECT offset FROM file_checkpoint"), std::to_string(text.size()) + "\n");
    EXPECT_EQ(eventRows(fx.db()) + codextest::rows(fx.db(), "SELECT * FROM tool_call ORDER BY key") +
                  codextest::rows(fx.db(), "SELECT COUNT(*) FROM limit_snapshot"),
              before);
    EXPECT_EQ(codextest::rows(fx.db(), "SELECT COUNT(*) FROM usage_event"), "6\n");
}

TEST(CodexParserTests, CompletedItemsBecomeToolCalls) {
    struct Case {
        json item;
        const char* name;  // nullptr: no tool call
        std::optional<bool> failed;
    };
    const std::vector<Case> cases = {
        {{{"type", "FileChange"}, {"status", "declined"}}, "apply_patch", true},
        {{{"type", "FileChange"}, {"status", "completed"}}, "apply_patch", false},
        {{{"type", "CommandExecution"}, {"exit_code", 2}}, "shell", true},
        {{{"type", "CommandExecution"}, {"exit_code", 0}, {"status", "failed"}}, "shell", true},
        {{{"type", "CommandExecution"}, {"exit_code", "2"}}, "shell", false},
        {{{"type", "McpToolCall"}, {"result", {{"isError", false}}}, {"status", "failed"}},
         "mcp__unknown__unknown",
         true},
        {{{"type", "McpToolCall"}, {"server", "fs"}, {"tool", "read"}, {"result", {{"isError", true}}}},
         "mcp__fs__read",
         true},
        {{{"type", "McpToolCall"}, {"server", "fs"}, {"tool", "read"}, {"result", {{"isError", "true"}}}},
         "mcp__fs__read",
         false},
        {{{"type", "WebSearch"}}, "web_search", std::nullopt},
        {{{"type", "ImageView"}}, "view_image", std::nullopt},
        {{{"type", "Extension"}, {"kind", "a.b.c"}}, "a_b_c", std::nullopt},
        {{{"type", "Extension"}, {"kind", ""}}, "", std::nullopt},
        {{{"type", "Extension"}}, "extension", std::nullopt},
        {{{"type", "Reasoning"}}, nullptr, std::nullopt},
    };
    testing::TempDir dir;
    auto path = rolloutPath(dir.path(), kParent);
    std::string text = sessionMeta(kT0, kParent);
    for (size_t i = 0; i < cases.size(); ++i) {
        json item = cases[i].item;
        item["id"] = "item" + std::to_string(i);
        text += itemCompleted(kT0 + kSecond, item);
    }
    testing::writeFile(path, text);
    ParserOutput out = parseAll(path);
    size_t next = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i].name) continue;
        ASSERT_LT(next, out.tool_calls.size());
        const ToolCall& call = out.tool_calls[next++];
        EXPECT_EQ(call.key, "cxt:iitem" + std::to_string(i));
        EXPECT_EQ(call.name, cases[i].name) << cases[i].item.dump();
        EXPECT_EQ(call.failed, cases[i].failed) << cases[i].item.dump();
        EXPECT_EQ(call.session_id, kParent);
        EXPECT_EQ(call.project_path, "/work/app");
    }
    EXPECT_EQ(next, out.tool_calls.size());
    // Every item_completed of a replay asks to delete its older key.
    EXPECT_EQ(out.delete_tool_call_keys.size(), cases.size());
}

TEST(CodexParserTests, ToolCallTimesAndKeysWithoutItemId) {
    testing::TempDir dir;
    auto path = rolloutPath(dir.path(), kParent);
    std::string text = sessionMeta(kT0, kParent);
    const uint64_t offset = text.size();
    text += itemCompleted(kT0 + kSecond, {{"type", "WebSearch"}}, {{"completed_at_ms", kT0 + 5}});
    // No timestamp, no completion time: skipped. No timestamp but a completion time: kept.
    text += json{{"type", "event_msg"},
                 {"payload", {{"type", "item_completed"}, {"item", {{"type", "WebSearch"}, {"id", "a"}}}}}}
                .dump() +
            "\n";
    text += json{{"type", "event_msg"},
                 {"payload",
                  {{"type", "item_completed"},
                   {"completed_at_ms", kT0 + 9},
                   {"item", {{"type", "WebSearch"}, {"id", "b"}}}}}}
                .dump() +
            "\n";
    testing::writeFile(path, text);
    ParserOutput out = parseAll(path);
    ASSERT_EQ(out.tool_calls.size(), 2u);
    EXPECT_EQ(out.tool_calls[0].key, "cxt:" + kParent + ":o" + std::to_string(offset));
    EXPECT_EQ(out.tool_calls[0].ts_ms, kT0 + 5);
    EXPECT_EQ(out.tool_calls[1].key, "cxt:ib");
    EXPECT_EQ(out.tool_calls[1].ts_ms, kT0 + 9);
}

TEST(CodexParserTests, VouchHoldsOnlyNearTheStartAndWhileResetsStay) {
    struct Case {
        const char* name;
        int64_t firstCountAfterStart;
        int64_t resetShift;  // of the second record's weekly reset
        bool firstHasCreator;
        bool secondHasCreator;
    };
    const std::vector<Case> cases = {
        {"first record 900000 ms after start", 900000, 0, true, true},
        {"first record 900001 ms after start", 900001, 0, false, false},
        {"reset moves by 120", 1000, 120, true, true},
        {"reset moves by 121", 1000, 121, true, false},
    };
    const int64_t weekly = 1760600000;
    for (const Case& c : cases) {
        testing::TempDir dir;
        auto path = rolloutPath(dir.path(), kParent);
        const int64_t t1 = kT0 + c.firstCountAfterStart;
        testing::writeFile(
            path, sessionMeta(kT0, kParent, {{"creator_account_id", "acct-1"}}) +
                      tokenCount(t1, usage(10, 0, 1), usage(10, 0, 1), rateLimits(weekly)) +
                      tokenCount(t1 + kSecond, usage(20, 0, 2), usage(10, 0, 1), rateLimits(weekly + c.resetShift)));
        ParserOutput out = parseAll(path);
        ASSERT_EQ(out.events.size(), 2u) << c.name;
        EXPECT_EQ(out.events[0].creator.has_value(), c.firstHasCreator) << c.name;
        EXPECT_EQ(out.events[1].creator.has_value(), c.secondHasCreator) << c.name;
    }
}

TEST(CodexParserTests, RateLimitsGiveReadingsAndTheAttributionReset) {
    struct Case {
        const char* name;
        json limits;
        std::vector<std::string> readings;  // "limit_id/window"
        std::optional<int64_t> limitReset;
        std::optional<std::string> status;
    };
    const std::vector<Case> cases = {
        {"codex windows", rateLimits(5000000), {"codex/five_hour", "codex/seven_day"}, 5000000, std::nullopt},
        {"without limit id",
         {{"primary", {{"window_minutes", 90}, {"resets_at", 7}}}, {"rate_limit_reached_type", "primary"}},
         {"codex/90m"},
         7,
         "reached:primary"},
        {"another limit id",
         {{"limit_id", "other"}, {"primary", {{"window_minutes", 300}, {"resets_at", 7}}}},
         {"other/five_hour"},
         std::nullopt,
         std::nullopt},
        {"equal windows: the later wins",
         {{"primary", {{"window_minutes", 300}, {"resets_at", 1}}},
          {"secondary", {{"window_minutes", 300}, {"resets_at", 2}}}},
         {"codex/five_hour", "codex/five_hour"},
         2,
         std::nullopt},
        {"window without reset: a reading, no attribution",
         {{"primary", {{"window_minutes", 300}, {"used_percent", 4}}}},
         {"codex/five_hour"},
         std::nullopt,
         std::nullopt},
        // No reading for a window length the store cannot hold, but its reset still tells the account.
        {"impossible window", {{"primary", {{"window_minutes", 0}, {"resets_at", 1}}}}, {}, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        auto path = rolloutPath(dir.path(), kParent);
        testing::writeFile(
            path, sessionMeta(kT0, kParent) + tokenCount(kT0 + kSecond, usage(10, 0, 1), usage(10, 0, 1), c.limits));
        ParserOutput out = parseAll(path);
        std::vector<std::string> readings;
        for (const LimitSnapshot& r : out.limits) readings.push_back(r.limit_id + "/" + r.window);
        EXPECT_EQ(readings, c.readings) << c.name;
        ASSERT_EQ(out.events.size(), 1u) << c.name;
        EXPECT_EQ(out.events[0].limit_reset, c.limitReset) << c.name;
        if (!out.limits.empty()) {
            EXPECT_EQ(out.limits[0].status, c.status) << c.name;
        }
    }
}

TEST(CodexParserTests, FilesWithoutSessionMetaAndUnknownFormats) {
    testing::TempDir dir;
    auto notes = dir / "notes.jsonl";
    testing::writeFile(notes, "not json\n" + tokenCount(kT0, usage(10, 0, 1), usage(10, 0, 1)));
    ParserOutput out = parseAll(notes);
    EXPECT_EQ(eventKeys(out), std::vector<std::string>{"cx::t10-0-0-1-0"});
    EXPECT_EQ(out.delete_event_keys, std::vector<std::string>{"cx:notes:9"});
    EXPECT_EQ(out.warnings, std::vector<std::string>{"invalid JSON at byte 0"});

    struct Case {
        int untyped;
        int typed;
        bool warned;
    };
    for (const Case& c : std::vector<Case>{{20, 0, true}, {19, 0, false}, {19, 1, false}}) {
        std::string text;
        for (int i = 0; i < c.untyped; ++i)
            text += R"({"payload":{}})"
                    "\n";
        for (int i = 0; i < c.typed; ++i)
            text += R"({"type":"response_item"})"
                    "\n";
        auto path = dir / "other.jsonl";
        testing::writeFile(path, text);
        ParserOutput result = parseAll(path);
        EXPECT_EQ(result.warnings.size(), c.warned ? 1u : 0u) << c.untyped << "+" << c.typed;
        if (c.warned) {
            EXPECT_EQ(result.warnings[0], "unrecognised format: no line has a `type` field");
        }
    }

    auto missing = parse(dir / "missing.jsonl", 0, nullptr);
    EXPECT_FALSE(missing.ok());
}

TEST(CodexParserTests, SubAgentThreadsNameTheirAgentAndSession) {
    struct Case {
        json source;
        std::optional<std::string> agent;
    };
    const std::vector<Case> cases = {
        {{{"subagent", " review "}}, "review"},
        {{{"subagent", {{"other", "explorer"}}}}, "explorer"},
        {{{"subagent", {{"thread_spawn", {{"agent_role", "worker"}}}}}}, "worker"},
        {{{"subagent", {{"thread_spawn", {{"depth", 1}}}}}}, "thread_spawn"},
        {{{"subagent", {{"zeta", 1}, {"alpha", 2}}}}, "zeta"},
        {{{"subagent", 5}}, "subagent"},
        {{{"subagent", "  "}}, "subagent"},
        {"cli", std::nullopt},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        auto path = rolloutPath(dir.path(), kParent);
        // Written by hand so the subagent object keeps its member order.
        std::string meta = R"({"timestamp":")" + testing::isoUtc(kT0) + R"(","type":"session_meta","payload":{"id":")" +
                           kParent + R"(","session_id":"root-1","source":)" + c.source.dump() + "}}\n";
        if (c.source.dump().find("zeta") != std::string::npos)
            meta = R"({"timestamp":")" + testing::isoUtc(kT0) + R"(","type":"session_meta","payload":{"id":")" +
                   kParent +
                   R"(","session_id":"root-1","source":{"subagent":{"zeta":1,"alpha":2}}}})"
                   "\n";
        testing::writeFile(path, meta + tokenCount(kT0 + kSecond, usage(10, 0, 1), usage(10, 0, 1)));
        ParserOutput out = parseAll(path);
        ASSERT_EQ(out.events.size(), 1u);
        EXPECT_EQ(out.events[0].agent, c.agent) << c.source.dump();
        EXPECT_EQ(out.events[0].thread_id, c.agent ? std::optional<std::string>(kParent) : std::nullopt);
        EXPECT_EQ(out.events[0].session_id, c.agent ? "root-1" : kParent);
    }
}

}  // namespace
}  // namespace tallyloom::codex_rollout
