#include <gtest/gtest.h>

#include "countwell/tallyloom-core/sources/ClaudeCodeParser.h"
#include "tests/countwell/CoreTestSupport.h"

using namespace tallyloom;
using namespace tallyloom::testing;
using nlohmann::json;

namespace {

constexpr int64_t kTs = 1767323045000;  // 2026-01-02T03:04:05Z

json assistant(json message, json extra = json::object()) {
    json record = {{"type", "assistant"},
                   {"timestamp", "2026-01-02T03:04:05Z"},
                   {"sessionId", "s1"},
                   {"cwd", "/Users/me/work/app"},
                   {"message", std::move(message)}};
    record.update(extra);
    return record;
}

json message(json usage, json extra = json::object()) {
    json m = {{"id", "msg_1"}, {"model", "m-1"}, {"usage", std::move(usage)}};
    m.update(extra);
    return m;
}

std::string lines(const std::vector<json>& records) {
    std::string out;
    for (const json& r : records) out += r.dump() + "\n";
    return out;
}

class ClaudeCodeParse : public ::testing::Test {
protected:
    ParserOutput parse(const std::vector<json>& records, json state = nullptr, std::string file = "s.jsonl",
                       claude_code::ParserContext context = {"claude_code_jsonl", std::nullopt}) {
        const auto path = dir / file;
        writeFile(path, lines(records));
        auto out = claude_code::parse(path, 0, state, context);
        EXPECT_TRUE(out) << (out ? "" : out.error().message);
        return out ? std::move(out).value() : ParserOutput();
    }
    TempDir dir;
};

TEST_F(ClaudeCodeParse, AssistantLineGivesOneExactEvent) {
    json usage = {{"input_tokens", 100},
                  {"cache_read_input_tokens", 20},
                  {"cache_creation_input_tokens", 20},
                  {"cache_creation", {{"ephemeral_1h_input_tokens", 50}}},
                  {"output_tokens", 7},
                  {"output_tokens_details", {{"thinking_tokens", 9}}},
                  {"server_tool_use", {{"web_search_requests", 2}}},
                  {"speed", "fast"},
                  {"service_tier", "standard"},
                  {"inference_geo", "us"}};
    auto out = parse({assistant(message(usage), {{"requestId", "req_1"},
                                                 {"entrypoint", "cli"},
                                                 {"gitBranch", "  main \n"},
                                                 {"isSidechain", true},
                                                 {"attributionAgent", " "},
                                                 {"agentId", "ag1"}})});
    ASSERT_EQ(out.events.size(), 1u);
    const UsageEvent& e = out.events[0];
    EXPECT_EQ(e.key, "cc:msg_1");
    EXPECT_EQ(e.ts_ms, kTs);
    EXPECT_EQ(e.client, "cli");
    EXPECT_EQ(e.model, "m-1");
    EXPECT_EQ(e.project_path, "/Users/me/work/app");
    EXPECT_EQ(e.session_id, "s1");
    EXPECT_EQ(std::vector<uint64_t>({e.input, e.cache_read, e.cache_write, e.cache_write_1h, e.output, e.reasoning}),
              std::vector<uint64_t>({100, 20, 20, 20, 7, 7}));
    EXPECT_EQ(e.request_input, 140u);
    EXPECT_EQ(e.web_search, 2u);
    EXPECT_EQ(e.speed, "fast");
    EXPECT_EQ(e.service_tier, "standard");
    EXPECT_EQ(e.inference_geo, "us");
    EXPECT_EQ(e.accuracy, Accuracy::exact);
    EXPECT_EQ(e.source, "claude_code_jsonl");
    EXPECT_EQ(e.request_id, "req_1");
    EXPECT_EQ(e.branch, "main");
    EXPECT_EQ(e.agent, "subagent");
    EXPECT_EQ(e.thread_id, "ag1");
    EXPECT_EQ(out.new_state.dump(), R"({"max_version":null,"root_cwd":"/Users/me/work/app"})");
}

TEST_F(ClaudeCodeParse, KeysAndSkippedRecords) {
    const json usage = {{"output_tokens", 1}};
    const json toolUse = json::array({{{"type", "tool_use"}, {"id", "tu_1"}, {"name", " Bash "}}});
    struct Case {
        const char* name;
        json record;
        std::optional<std::string> key;  // none: no event
        size_t toolCalls;
    };
    const Case cases[] = {
        {"message id", assistant(message(usage)), "cc:msg_1", 0},
        {"request id", assistant({{"usage", usage}}, {{"requestId", "r"}, {"uuid", "u"}}), "ccr:r", 0},
        {"uuid", assistant({{"usage", usage}}, {{"uuid", "u"}}), "ccu:u", 0},
        {"no key", assistant({{"usage", usage}, {"content", toolUse}}), std::nullopt, 1},
        {"numeric id", assistant({{"id", 5}, {"usage", usage}}, {{"uuid", "u"}}), "ccu:u", 0},
        {"synthetic", assistant(message(usage, {{"model", "<synthetic>"}, {"content", toolUse}})), std::nullopt, 1},
        {"api error", assistant(message(usage, {{"content", toolUse}}), {{"isApiErrorMessage", true}}), std::nullopt,
         1},
        {"api error not true", assistant(message(usage), {{"isApiErrorMessage", "true"}}), "cc:msg_1", 0},
        {"no timestamp", assistant(message(usage, {{"content", toolUse}}), {{"timestamp", "yesterday"}}), std::nullopt,
         0},
        {"no usage", assistant(message(nullptr, {{"content", toolUse}})), std::nullopt, 1},
        {"zero usage", assistant(message(json::object())), "cc:msg_1", 0},
        {"too many web searches",
         assistant(message({{"server_tool_use", {{"web_search_requests", 4294967296}}}}, {{"content", toolUse}})),
         std::nullopt, 1},
        {"user line", json{{"type", "user"}, {"message", message(usage)}, {"timestamp", "2026-01-02T03:04:05Z"}},
         std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = parse({c.record});
        if (c.key) {
            ASSERT_EQ(out.events.size(), 1u);
            EXPECT_EQ(out.events[0].key, *c.key);
        } else {
            EXPECT_TRUE(out.events.empty());
        }
        EXPECT_EQ(out.tool_calls.size(), c.toolCalls);
        if (c.toolCalls) {
            EXPECT_EQ(out.tool_calls[0].key, "cct:tu_1");
            EXPECT_EQ(out.tool_calls[0].name, "Bash");
            EXPECT_EQ(out.tool_calls[0].failed, std::nullopt);
        }
    }
    EXPECT_EQ(parse({assistant(message({{"input_tokens", -4}, {"output_tokens", 2.9}}))}).events.at(0).output, 2u);
}

TEST_F(ClaudeCodeParse, IterationsAndAdvisorModels) {
    json usage = {{"input_tokens", 3},
                  {"iterations", json::array({{{"input_tokens", 10}, {"cache_read_input_tokens", 4}},
                                              "not an object",
                                              {{"type", "advisor_message"}, {"model", "m-adv"}, {"input_tokens", 5}},
                                              {{"type", "advisor_message"},
                                               {"model", "m-adv"},
                                               {"input_tokens", 6},
                                               {"output_tokens", 2},
                                               {"output_tokens_details", {{"thinking_tokens", 9}}}},
                                              {{"input_tokens", 1}, {"output_tokens", 3}}})}};
    auto out = parse({assistant(message(usage), {{"requestId", "r1"}})});
    ASSERT_EQ(out.events.size(), 2u);
    EXPECT_EQ(out.events[0].input, 11u);
    EXPECT_EQ(out.events[0].cache_read, 4u);
    EXPECT_EQ(out.events[0].output, 3u);
    EXPECT_EQ(out.events[0].request_input, 14u);
    const UsageEvent& advisor = out.events[1];
    EXPECT_EQ(advisor.key, "cc:msg_1:m-adv");
    EXPECT_EQ(advisor.model, "m-adv");
    EXPECT_EQ(advisor.input, 11u);
    EXPECT_EQ(advisor.output, 2u);
    EXPECT_EQ(advisor.reasoning, 2u);  // lowered to output
    EXPECT_EQ(advisor.request_input, 6u);
    EXPECT_EQ(advisor.web_search, 0u);
    EXPECT_EQ(advisor.speed, std::nullopt);
    EXPECT_EQ(advisor.request_id, "r1");
}

TEST_F(ClaudeCodeParse, RootFolderComesFromTheProjectFolderName) {
    const json usage = {{"output_tokens", 1}};
    auto inside = parse({assistant(message(usage), {{"cwd", "/Users/me/work/app/src"}}),
                         assistant(message(usage), {{"cwd", "/elsewhere"}})},
                        nullptr, "projects/-Users-me-work-app/s.jsonl");
    ASSERT_EQ(inside.events.size(), 2u);
    EXPECT_EQ(inside.events[0].project_path, "/Users/me/work/app");
    EXPECT_EQ(inside.events[1].project_path, "/Users/me/work/app");

    auto dotted = parse({assistant(message(usage), {{"cwd", "/Users/me/my.app/"}})}, nullptr,
                        "PROJECTS/-users-me-my-app/s.jsonl");
    EXPECT_EQ(dotted.new_state["root_cwd"], "/Users/me/my.app");

    auto unmatched = parse({assistant(message(usage), {{"cwd", "/tmp/x"}})}, nullptr, "projects/-Users-me/s.jsonl");
    EXPECT_EQ(unmatched.new_state["root_cwd"], "/tmp/x");

    // A root kept in the state wins over the lines.
    auto resumed =
        parse({assistant(message(usage), {{"cwd", "/tmp/x"}})}, json{{"max_version", "1.0"}, {"root_cwd", "/kept"}});
    EXPECT_EQ(resumed.events.at(0).project_path, "/kept");
    EXPECT_EQ(resumed.new_state.dump(), R"({"max_version":"1.0","root_cwd":"/kept"})");

    // A state that is not an object, or members that are not text, start fresh.
    EXPECT_EQ(parse({}, json::array({1})).new_state.dump(), R"({"max_version":null,"root_cwd":null})");
    EXPECT_EQ(parse({}, json{{"root_cwd", 5}}).new_state.dump(), R"({"max_version":null,"root_cwd":null})");

    EXPECT_EQ(claude_code::project_folder_name("/h/.claude/projects/projects/x/s.jsonl"), "x");
    EXPECT_EQ(claude_code::project_folder_name("/h/.claude/projects"), std::nullopt);
    EXPECT_EQ(claude_code::project_folder_name("/h/s.jsonl"), std::nullopt);
}

TEST_F(ClaudeCodeParse, AgentModeLogsUseTheFixedClientAndProject) {
    auto out =
        parse({assistant(message({{"output_tokens", 1}},
                                 {{"content", json::array({{{"type", "tool_use"}, {"id", "t"}, {"name", "x"}}})}}),
                         {{"entrypoint", "cli"}})},
              nullptr, "s.jsonl", {"cowork_jsonl", "cowork"});
    ASSERT_EQ(out.events.size(), 1u);
    EXPECT_EQ(out.events[0].client, "cowork");
    EXPECT_EQ(out.events[0].project_path, "Cowork");
    EXPECT_EQ(out.events[0].source, "cowork_jsonl");
    EXPECT_EQ(out.tool_calls.at(0).project_path, "Cowork");
}

TEST_F(ClaudeCodeParse, QuotaLimitsGiveReadings) {
    const std::string ts = "2026-01-02T03:04:05Z";
    auto out = parse({
        {{"timestamp", ts},
         {"quotaLimits", {{"status", "rejected"}, {"rateLimitType", "five_hour"}, {"resetsAt", 1767330000}}}},
        {{"timestamp", ts},
         {"quotaLimits", {{"status", "allowed"}, {"rateLimitType", "seven_day"}, {"resetsAt", 2.5}}}},
        {{"timestamp", ts}, {"quotaLimits", nullptr}},
        {{"quotaLimits", {{"status", "rejected"}}}},
    });
    ASSERT_EQ(out.limits.size(), 3u);
    EXPECT_EQ(out.limits[0].window, "five_hour");
    EXPECT_EQ(out.limits[0].used_pct, 100.0);
    EXPECT_EQ(out.limits[0].resets_at, 1767330000);
    EXPECT_EQ(out.limits[0].status, "rejected");
    EXPECT_EQ(out.limits[0].provider, Provider::anthropic);
    EXPECT_EQ(out.limits[0].account, std::nullopt);
    EXPECT_EQ(out.limits[1].used_pct, std::nullopt);
    EXPECT_EQ(out.limits[1].resets_at, 2);
    EXPECT_EQ(out.limits[2].window, "unknown");
    EXPECT_EQ(out.limits[2].status, std::nullopt);
    EXPECT_EQ(out.limits[2].resets_at, std::nullopt);
}

TEST_F(ClaudeCodeParse, ToolResults) {
    json content = json::array({{{"type", "tool_result"}, {"tool_use_id", "a"}},
                                {{"type", "tool_result"}, {"tool_use_id", "b"}, {"is_error", true}},
                                {{"type", "tool_result"}, {"tool_use_id", "c"}, {"is_error", "yes"}},
                                {{"type", "tool_result"}},
                                {{"type", "text"}, {"tool_use_id", "d"}}});
    auto out = parse({{{"type", "user"}, {"message", {{"content", content}}}}});
    ASSERT_EQ(out.tool_results.size(), 3u);
    EXPECT_EQ(out.tool_results[0].key, "cct:a");
    EXPECT_FALSE(out.tool_results[0].failed);
    EXPECT_TRUE(out.tool_results[1].failed);
    EXPECT_FALSE(out.tool_results[2].failed);
}

TEST_F(ClaudeCodeParse, FormatWarningVersionsAndInvalidLines) {
    std::vector<json> untyped(25, json{{"hello", 1}});
    auto many = parse(untyped);
    EXPECT_EQ(many.warnings, std::vector<std::string>({"unrecognised format: no line has a `type` field"}));
    EXPECT_TRUE(parse(std::vector<json>(19, json{{"hello", 1}})).warnings.empty());

    auto versions = parse({{{"type", "x"}, {"version", "2.0.9"}},
                           {{"type", "x"}, {"version", "2.0.10"}},
                           {{"type", "x"}, {"version", "1.9"}}});
    EXPECT_EQ(versions.new_state["max_version"], "2.0.10");
    EXPECT_EQ(claude_code::version_numbers("v2..1-30x99999999999999999999999"), std::vector<uint64_t>({2, 1, 30}));

    const auto path = dir / "bad.jsonl";
    writeFile(path, "{\"type\":\"x\"}\nnot json\n{\"type\":\"x\"}\n");
    auto bad = claude_code::parse(path, 0, nullptr, {"claude_code_jsonl", std::nullopt});
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->warnings, std::vector<std::string>({"invalid JSON at byte 13"}));
    EXPECT_EQ(bad->end_offset, 35u);
}

TEST_F(ClaudeCodeParse, StopsAfterTheLineThatFillsTheBatch) {
    // Each line gives one event and two tool calls: the batch fills on line 3334.
    json content = json::array(
        {{{"type", "tool_use"}, {"id", "a"}, {"name", "x"}}, {{"type", "tool_use"}, {"id", "b"}, {"name", "y"}}});
    std::vector<json> records;
    for (int i = 0; i < 4000; ++i)
        records.push_back(
            assistant(message({{"output_tokens", 1}}, {{"id", "m" + std::to_string(i)}, {"content", content}})));
    auto out = parse(records);
    EXPECT_EQ(out.events.size(), 3334u);
    EXPECT_EQ(out.rowItems(), 10002u);
    EXPECT_EQ(out.end_offset, lines({records.begin(), records.begin() + 3334}).size());
}

}  // namespace
