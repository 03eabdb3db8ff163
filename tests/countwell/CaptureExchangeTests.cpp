#include <gtest/gtest.h>

#include <unistd.h>

#include "countwell/tallyloom-core/capture/AgyCapture.h"
#include "countwell/tallyloom-core/capture/ClaudeCapture.h"
#include "countwell/tallyloom-core/capture/CodexCapture.h"
#include "countwell/tallyloom-core/capture/LiveChild.h"
#include "countwell/tallyloom-core/capture/ReplyReader.h"
#include "countwell/tallyloom-core/cycle/ChildProcessGroups.h"
#include "countwell/tallyloom-core/core/ShortHash.h"
#include "tests/countwell/LiveTestSupport.h"

namespace tallyloom {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using testing::readFile;
using testing::TempDir;
using testing::writeScript;

constexpr int64_t kNow = 1760000000000;

// A fake program that writes its process id to "pid" beside itself, starts a
// helper in its group and then never answers.
fs::path hangingPeer(const fs::path& path) {
    return writeScript(path,
                       "echo $$ > \"$(dirname \"$0\")/pid\"\n"
                       "sleep 600 &\n"
                       "sleep 600\n");
}

// How long a capture waits for a peer that never answers: long enough for
// the peer to start its helper on a usual machine. On a busy one the peer may
// be killed before that, which the checks below allow.
constexpr auto kHangDeadline = 2s;

// Runs `capture` against a hanging peer and checks it gave `expected` (a
// capture that waited for the peer would hang the test) and left no process
// of the peer behind: neither the peer nor the helper in its group.
template <typename Capture>
void expectHangingPeerKilled(Capture capture, std::string_view expected) {
    testing::becomeSubreaper();
    auto result = capture();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, expected);
    EXPECT_TRUE(testing::noChildLeft());
}

// ---- the common frame ----

TEST(CaptureExchangeTests, ReplyReaderSkipsOverlongAndUnparsableLines) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string atLimit = "\"" + std::string(ReplyReader::kMaxLineBytes - 2, 'k') + "\"";
    std::thread writer([fd = fds[1], &atLimit] {
        const std::string text = "{\"skipped\":\"" + std::string(ReplyReader::kMaxLineBytes, 'x') + "\"}\n" +
                                 "\n  \nnot json\n{\"a\":1}\r\n" + atLimit + "\n[2]";
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::close(fd);
    });
    ReplyReader reader(fds[0]);
    const auto deadline = ReplyReader::Clock::now() + 10s;
    std::vector<std::string> got;
    while (auto value = reader.next(deadline)) got.push_back(value->dump().substr(0, 12));
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(got, (std::vector<std::string>{"{\"a\":1}", atLimit.substr(0, 12), "[2]"}));
    EXPECT_TRUE(reader.ended());
}

TEST(CaptureExchangeTests, TerminationEndsTheGroupsOfRunningChildren) {
    testing::becomeSubreaper();
    TempDir dir;
    LiveChildCommand command;
    command.program = hangingPeer(dir / "peer");
    auto child = LiveChild::start(command);
    ASSERT_TRUE(child.ok()) << child.error().message;
    const pid_t group = testing::readPid(dir / "pid");
    ASSERT_EQ(group, (*child)->pid());
    // What the SIGTERM handler does before the process ends.
    ChildProcessGroups::end_all_groups();
    EXPECT_TRUE((*child)->wait_until(LiveChild::Clock::now() + 3s));
    (*child)->kill_group();
    EXPECT_TRUE(testing::groupIsEmpty(group));
}

// ---- claude ----

// Records what it received, prints start-up noise, then `reply`.
fs::path claudePeer(const fs::path& dir, std::string_view reply) {
    return writeScript(dir / "claude",
                       "out=\"$(dirname \"$0\")\"\n"
                       "printf '%s\\n' \"$@\" > \"$out/args\"\n"
                       "pwd > \"$out/cwd\"\n"
                       "printf '%s|%s|%s\\n' \"$DISABLE_TELEMETRY\" \"$DISABLE_AUTOUPDATER\" \"$PATH\" > \"$out/env\"\n"
                       "IFS= read -r line\n"
                       "printf '%s\\n' \"$line\" > \"$out/request\"\n"
                       "echo '{\"type\":\"system\",\"subtype\":\"init\"}'\n"
                       "echo 'not json at all'\n"
                       "echo '[1,2,3]'\n"
                       "echo "
                       "'{\"type\":\"control_response\",\"response\":{\"request_id\":\"other\",\"subtype\":\"error\","
                       "\"error\":\"no\"}}'\n"
                       "echo '" +
                           std::string(reply) +
                           "'\n"
                           "echo "
                           "'{\"type\":\"control_response\",\"response\":{\"request_id\":\"tly-usage\",\"subtype\":"
                           "\"error\",\"error\":\"late\"}}'\n"
                           "sleep 600\n");
}

TEST(CaptureExchangeTests, ClaudeFindsItsAnswerAmongOtherMessages) {
    TempDir dir;
    const fs::path work = dir / "work";
    fs::create_directories(work);
    const fs::path program = claudePeer(
        dir / "bin",
        R"({"type":"control_response","response":{"request_id":"tly-usage","subtype":"success","response":)"
        R"({"rate_limits_available":true,"subscription_type":"max","rate_limits":{)"
        R"("seven_day":{"utilization":120,"resets_at":"2026-01-02T03:04:05.999Z"},)"
        R"("five_hour":{"utilization":42.5},"seven_day_opus":{"utilization":"3"},"other":{"utilization":1}}}}})");

    auto result = ClaudeCapture::capture_claude(program, work, kNow, 5s);
    ASSERT_TRUE(result.ok()) << result.error().message;
    ASSERT_EQ(result->size(), 2u);
    const LimitSnapshot& first = (*result)[0];
    EXPECT_EQ(first.window, "five_hour");
    EXPECT_EQ(first.used_pct, 42.5);
    EXPECT_EQ(first.resets_at, std::nullopt);
    EXPECT_EQ(first.plan, "max");
    EXPECT_EQ(first.limit_id, "");
    EXPECT_EQ(first.ts_ms, kNow);
    EXPECT_EQ(first.source, "claude_code_usage");
    EXPECT_EQ(first.tool, Tool::claude_code);
    EXPECT_EQ(first.provider, Provider::anthropic);
    EXPECT_EQ(first.accuracy, Accuracy::captured);
    EXPECT_EQ((*result)[1].window, "seven_day");
    EXPECT_EQ((*result)[1].used_pct, 100.0);
    EXPECT_EQ((*result)[1].resets_at, 1767323045);

    EXPECT_EQ(readFile(dir / "bin/request"), std::string(ClaudeCapture::kRequestLine));
    EXPECT_EQ(readFile(dir / "bin/args"),
              "-p\n--input-format\nstream-json\n--output-format\nstream-json\n--verbose\n--strict-mcp-config\n"
              "--settings\n{\"disableAllHooks\":true}\n");
    EXPECT_EQ(readFile(dir / "bin/cwd"), fs::canonical(work).string() + "\n");
    const std::string env = readFile(dir / "bin/env");
    EXPECT_EQ(env.rfind("1|1|" + (dir / "bin").string() + ":", 0), 0u) << env;
}

TEST(CaptureExchangeTests, ClaudeGetsTheFirstExistingConfigFolderOnlyWhenOneIsSet) {
    TempDir dir;
    fs::create_directories(dir / "second");
    auto configDir = [](const std::vector<std::pair<std::string, std::string>>& added) -> std::optional<std::string> {
        EXPECT_EQ(added.front().first, "DISABLE_TELEMETRY");
        EXPECT_EQ(added.at(4).first, "DISABLE_AUTOUPDATER");
        for (const auto& [name, value] : added)
            if (name == "CLAUDE_CONFIG_DIR") return value;
        return std::nullopt;
    };
    ToolEnv env;
    env.set_home(dir / "home");
    fs::create_directories(dir / "home/.claude");  // defaults never count
    EXPECT_EQ(configDir(ClaudeCapture::claude_added_env(env)), std::nullopt);
    env.claude_config_dir = (dir / "first").string() + "," + (dir / "second").string();
    EXPECT_EQ(configDir(ClaudeCapture::claude_added_env(env)), (dir / "second").string());
    env.claude_config_dir = (dir / "first").string();
    EXPECT_EQ(configDir(ClaudeCapture::claude_added_env(env)), std::nullopt);
}

TEST(CaptureExchangeTests, ClaudeAnswersBecomeTheirMessages) {
    struct Case {
        std::string_view name;
        std::string_view inner;  // the control response's members after request_id
        std::string_view message;
    };
    const Case cases[] = {
        {"refusal", R"("subtype":"error","error":"rate limited by server")", "rate limited by server"},
        {"refusal without text", R"("subtype":"error","error":7)", "claude returned an error"},
        {"no usage object", R"("subtype":"success")", "claude_no_plan_limits"},
        {"limits unavailable", R"("response":{"rate_limits_available":false,"rate_limits":{}})",
         "claude_no_plan_limits"},
        {"limits null", R"("response":{"rate_limits_available":true,"rate_limits":null})", "claude_throttled"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string reply =
            R"({"type":"control_response","response":{"request_id":"tly-usage",)" + std::string(c.inner) + "}}";
        auto result = ClaudeCapture::capture_claude(claudePeer(dir / "bin", reply), dir.path(), kNow, 5s);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().message, c.message) << c.name;
    }
}

TEST(CaptureExchangeTests, ClaudeUsageObjectRules) {
    struct Case {
        std::string_view usage;
        std::optional<std::string_view> failure;
        size_t readings = 0;
    };
    const Case cases[] = {
        {R"("text")", "claude_no_plan_limits"},
        {R"({"rate_limits_available":"true","rate_limits":{"five_hour":{"utilization":1}}})", "claude_no_plan_limits"},
        {R"({"rate_limits_available":1,"rate_limits":{"five_hour":{"utilization":1}}})", "claude_no_plan_limits"},
        {R"({"rate_limits_available":true})", "claude_throttled"},
        {R"({"rate_limits_available":true,"rate_limits":[]})", "claude_throttled"},
        {R"({"rate_limits_available":true,"rate_limits":{}})", "claude_no_plan_limits"},
        {R"({"rate_limits_available":true,"rate_limits":{"five_hour":{"resets_at":"2026-01-01T00:00:00Z"}}})",
         "claude_no_plan_limits"},
        {R"({"rate_limits_available":true,"rate_limits":{"seven_day_sonnet":{"utilization":-3},)"
         R"("seven_day":{"utilization":5,"resets_at":"soon"}}})",
         std::nullopt, 2},
    };
    for (const auto& c : cases) {
        auto result = ClaudeCapture::parse_claude_usage_response(Json::parse(c.usage), kNow);
        if (c.failure) {
            ASSERT_FALSE(result.ok()) << c.usage;
            EXPECT_EQ(result.error().message, *c.failure) << c.usage;
        } else {
            ASSERT_TRUE(result.ok()) << c.usage;
            EXPECT_EQ(result->size(), c.readings) << c.usage;
        }
    }
    auto ordered = ClaudeCapture::parse_claude_usage_response(
        Json::parse(R"({"rate_limits_available":true,"subscription_type":3,"rate_limits":{)"
                    R"("seven_day_sonnet":{"utilization":-3},"seven_day":{"utilization":5,"resets_at":"soon"}}})"),
        kNow);
    ASSERT_TRUE(ordered.ok());
    EXPECT_EQ((*ordered)[0].window, "seven_day");
    EXPECT_EQ((*ordered)[0].resets_at, std::nullopt);
    EXPECT_EQ((*ordered)[0].plan, std::nullopt);
    EXPECT_EQ((*ordered)[1].window, "seven_day_sonnet");
    EXPECT_EQ((*ordered)[1].used_pct, 0.0);
}

TEST(CaptureExchangeTests, ClaudeThatEndsOrHangsDoesNotAnswer) {
    TempDir dir;
    auto ended = ClaudeCapture::capture_claude(writeScript(dir / "quick/claude", "exit 0\n"), dir.path(), kNow, 20s);
    ASSERT_FALSE(ended.ok());
    // Either the write or the wait notices that it is gone.
    EXPECT_TRUE(ended.error().message == "claude did not answer in time" ||
                ended.error().message.rfind("claude closed its input: ", 0) == 0)
        << ended.error().message;

    const fs::path program = hangingPeer(dir / "hang/claude");
    expectHangingPeerKilled([&] { return ClaudeCapture::capture_claude(program, dir.path(), kNow, kHangDeadline); },
                            "claude did not answer in time");
}

TEST(CaptureExchangeTests, ProgramsThatCannotStartNameTheSystemError) {
    TempDir dir;
    testing::writeFile(dir / "claude", "#!/bin/sh\n");  // not executable
    auto claude = ClaudeCapture::capture_claude(dir / "claude", dir.path(), kNow, 1s);
    ASSERT_FALSE(claude.ok());
    EXPECT_EQ(claude.error().message, "cannot start claude: Permission denied");
    auto codex = CodexCapture::capture_codex(dir / "missing", kNow, 1s);
    ASSERT_FALSE(codex.ok());
    EXPECT_EQ(codex.error().message, "cannot start codex: No such file or directory");
    auto agy = AgyCapture::capture_agy(dir / "claude", dir / "no-such-folder", kNow, 1s);
    ASSERT_FALSE(agy.ok());
    EXPECT_EQ(agy.error().message.rfind("cannot start agy: ", 0), 0u);
}

// ---- codex ----

// Answers the handshake with notifications and stray replies around the
// real ones; `initReply` and `limitsReply` are the replies' bodies after "id".
fs::path codexPeer(const fs::path& dir, std::string_view initReply, std::string_view limitsReply) {
    return writeScript(dir / "codex",
                       "out=\"$(dirname \"$0\")\"\n"
                       "printf '%s\\n' \"$@\" > \"$out/args\"\n"
                       "pwd > \"$out/cwd\"\n"
                       "IFS= read -r init; printf '%s\\n' \"$init\" > \"$out/sent\"\n"
                       "echo '{\"method\":\"notice\",\"params\":{}}'\n"
                       "echo '{\"id\":0" +
                           std::string(initReply) +
                           "}'\n"
                           "IFS= read -r initialized; printf '%s\\n' \"$initialized\" >> \"$out/sent\"\n"
                           "IFS= read -r limits; printf '%s\\n' \"$limits\" >> \"$out/sent\"\n"
                           "echo '{\"id\":1.0,\"result\":{}}'\n"
                           "echo '{\"id\":\"1\",\"result\":{}}'\n"
                           "echo '{\"id\":2,\"error\":{\"message\":\"not ours\"}}'\n"
                           "echo '{\"id\":1" +
                           std::string(limitsReply) +
                           "}'\n"
                           "sleep 600\n");
}

TEST(CaptureExchangeTests, CodexHandshakeThenRateLimits) {
    TempDir dir;
    const fs::path program = codexPeer(
        dir / "bin", R"(,"result":{"userAgent":"x"})",
        R"(,"result":{"accountId":"acct-1","rateLimitsByLimitId":{"zeta":{"limitId":"codex","planType":"pro",)"
        R"("primary":{"windowDurationMins":300,"usedPercent":12.5,"resetsAt":1760003600},)"
        R"("secondary":{"windowDurationMins":10080,"usedPercent":40}},)"
        R"("alpha":{"rateLimitReachedType":"weekly","primary":{"windowDurationMins":90}}}})");

    auto result = CodexCapture::capture_codex(program, kNow, 5s);
    ASSERT_TRUE(result.ok()) << result.error().message;
    ASSERT_EQ(result->size(), 3u);
    const auto& r = *result;
    // Entries in document order (zeta before alpha), primary before secondary.
    EXPECT_EQ(r[0].limit_id, "codex");
    EXPECT_EQ(r[0].window, "five_hour");
    EXPECT_EQ(r[0].used_pct, 12.5);
    EXPECT_EQ(r[0].resets_at, 1760003600);
    EXPECT_EQ(r[0].plan, "pro");
    EXPECT_EQ(r[0].account, short_hash("acct-1"));
    EXPECT_EQ(r[0].source, "codex_app_server");
    EXPECT_EQ(r[0].tool, Tool::codex);
    EXPECT_EQ(r[0].provider, Provider::openai);
    EXPECT_EQ(r[1].window, "seven_day");
    EXPECT_EQ(r[1].status, std::nullopt);
    EXPECT_EQ(r[2].limit_id, "alpha");
    EXPECT_EQ(r[2].window, "90m");
    EXPECT_EQ(r[2].used_pct, std::nullopt);
    EXPECT_EQ(r[2].status, "reached:weekly");

    EXPECT_EQ(readFile(dir / "bin/sent"),
              CodexCapture::initialize_line() + CodexCapture::initialized_line() + CodexCapture::rate_limits_line());
    EXPECT_EQ(
        CodexCapture::initialize_line(),
        R"({"id":0,"method":"initialize","params":{"clientInfo":{"name":"tallyloom","title":"Tallyloom","version":"0.1.0"}}})"
        "\n");
    EXPECT_EQ(CodexCapture::initialized_line(), "{\"method\":\"initialized\",\"params\":{}}\n");
    EXPECT_EQ(CodexCapture::rate_limits_line(), "{\"id\":1,\"method\":\"account/rateLimits/read\"}\n");
    EXPECT_EQ(readFile(dir / "bin/args"), "-c\nanalytics.enabled=false\napp-server\n");
    EXPECT_EQ(readFile(dir / "bin/cwd"), fs::current_path().string() + "\n");
}

TEST(CaptureExchangeTests, CodexErrorRepliesAreClassified) {
    struct Case {
        std::string_view name;
        std::string_view initReply;
        std::string_view limitsReply;
        std::string_view message;
    };
    const Case cases[] = {
        {"init needs sign-in", R"(,"error":{"message":"authentication required to continue"})", "",
         "codex_not_signed_in"},
        {"init fails otherwise", R"(,"error":{"message":"bad client"})", "", "bad client"},
        {"401", R"(,"result":null)", R"(,"error":{"message":"HTTP 401 Unauthorized"})", "codex_not_signed_in"},
        {"case matters", R"(,"result":null)", R"(,"error":{"message":"Authentication Required"})",
         "Authentication Required"},
        {"error without message", R"(,"result":null)", R"(,"error":"boom")", "codex returned an error"},
        {"no windows", R"(,"result":null)", R"(,"result":{"rateLimits":{"primary":{"windowDurationMins":0}}})",
         "codex_not_signed_in"},
        {"no result", R"(,"result":null)", "", "codex_not_signed_in"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        auto result = CodexCapture::capture_codex(codexPeer(dir / "bin", c.initReply, c.limitsReply), kNow, 5s);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().message, c.message) << c.name;
    }
}

TEST(CaptureExchangeTests, CodexRateLimitResults) {
    struct Case {
        std::string_view name;
        std::string_view result;
        std::vector<std::string> limitAndWindow;  // "limit_id/window" per reading
    };
    const Case cases[] = {
        {"empty map falls back to rateLimits",
         R"({"rateLimitsByLimitId":{},"rateLimits":{"primary":{"windowDurationMins":300}}})",
         {"codex/five_hour"}},
        {"rateLimits names itself",
         R"({"rateLimits":{"limitId":"mine","secondary":{"windowDurationMins":10080}}})",
         {"mine/seven_day"}},
        {"names from members",
         R"({"rateLimitsByLimitId":{"B":{"primary":{"windowDurationMins":300},"secondary":{"windowDurationMins":10080}},)"
         R"("A":{"limitId":"","primary":{"windowDurationMins":300},"secondary":{"windowDurationMins":10080}}}})",
         {"B/five_hour", "B/seven_day", "A/five_hour", "A/seven_day"}},
        {"unusable windows",
         R"({"rateLimits":{"primary":{"windowDurationMins":"300"},"secondary":{"usedPercent":3}}})",
         {}},
        {"window beyond a year", R"({"rateLimits":{"primary":{"windowDurationMins":527041}}})", {}},
        {"entry not an object", R"({"rateLimitsByLimitId":{"x":5}})", {}},
    };
    for (const auto& c : cases) {
        auto result = CodexCapture::parse_codex_rate_limits(nlohmann::ordered_json::parse(c.result), kNow);
        std::vector<std::string> got;
        if (result)
            for (const auto& reading : *result) got.push_back(reading.limit_id + "/" + reading.window);
        else
            EXPECT_EQ(result.error().message, "codex_not_signed_in") << c.name;
        EXPECT_EQ(got, c.limitAndWindow) << c.name;
    }
    auto noAccount = CodexCapture::parse_codex_rate_limits(
        nlohmann::ordered_json::parse(
            R"({"accountId":"","rateLimits":{"rateLimitReachedType":3,"primary":{"windowDurationMins":60}}})"),
        kNow);
    ASSERT_TRUE(noAccount.ok());
    EXPECT_EQ((*noAccount)[0].account, std::nullopt);
    EXPECT_EQ((*noAccount)[0].status, std::nullopt);
}

TEST(CaptureExchangeTests, CodexThatHangsIsKilledAtItsDeadline) {
    TempDir dir;
    const fs::path program = hangingPeer(dir / "bin/codex");
    expectHangingPeerKilled([&] { return CodexCapture::capture_codex(program, kNow, kHangDeadline); },
                            "codex did not answer in time");
}

// ---- agy ----

TEST(CaptureExchangeTests, AgyReadsTheLastJsonObjectOfItsOutput) {
    TempDir dir;
    const fs::path work = dir / "work";
    fs::create_directories(work);
    const fs::path program = writeScript(
        dir / "bin/agy",
        "out=\"$(dirname \"$0\")\"\n"
        "printf '%s\\n' \"$@\" > \"$out/args\"\n"
        "pwd > \"$out/cwd\"\n"
        "printf '%s\\n' \"$AGY_CLI_DISABLE_AUTO_UPDATE\" > \"$out/env\"\n"
        "echo 'Loading usage...'\n"
        "echo '{\"status\":\"error\"}'\n"
        "printf '  %s \\r\\n' '{\"status\":\"SUCCESS\",\"command\":{\"data\":{\"groups\":[{\"name\":\"Team Alpha\","
        "\"buckets\":[{\"window\":\"Weekly\",\"remaining_fraction\":0.25,\"id\":\"Alpha-Beta-Weekly\","
        "\"reset_time\":\"2026-01-02T03:04:05.5+00:00\"},{\"window\":\"monthly\",\"remaining_fraction\":0.5},"
        "{\"window\":\"5h\",\"remaining_fraction\":0.123456,\"id\":\"-x\"}]}]}}}'\n"
        "echo '[\"trailing array\"]'\n");

    auto result = AgyCapture::capture_agy(program, work, kNow, 5s);
    ASSERT_TRUE(result.ok()) << result.error().message;
    ASSERT_EQ(result->size(), 2u);
    const auto& r = *result;
    EXPECT_EQ(r[0].window, "seven_day");
    EXPECT_EQ(r[0].used_pct, 75.0);
    EXPECT_EQ(r[0].limit_id, "alpha");
    EXPECT_EQ(r[0].resets_at, 1767323045);
    EXPECT_EQ(r[0].source, "antigravity_cli_usage");
    EXPECT_EQ(r[0].tool, Tool::antigravity);
    EXPECT_EQ(r[0].provider, Provider::google);
    EXPECT_EQ(r[0].plan, std::nullopt);
    EXPECT_EQ(r[1].window, "five_hour");
    EXPECT_EQ(r[1].used_pct, 87.65);
    EXPECT_EQ(r[1].limit_id, "team_alpha");

    EXPECT_EQ(readFile(dir / "bin/args"), "-p\n/usage\n--output-format\njson\n--print-timeout\n30s\n");
    EXPECT_EQ(readFile(dir / "bin/cwd"), fs::canonical(work).string() + "\n");
    EXPECT_EQ(readFile(dir / "bin/env"), "true\n");
}

TEST(CaptureExchangeTests, AgyOutputRules) {
    auto doc = [](std::string_view groups, std::string_view status = "") {
        std::string text = "{";
        if (!status.empty()) text += R"("status":")" + std::string(status) + R"(",)";
        return text + R"("command":{"data":{"groups":)" + std::string(groups) + "}}}";
    };
    struct Case {
        std::string name;
        std::string output;
        std::optional<std::string> failure;
        std::vector<std::string> readings;  // "limit_id/window/used_pct"
    };
    const Case cases[] = {
        {"no json", "Please sign in\n", "agy_not_signed_in", {}},
        {"reported status", doc("[]", "error"), "agy reported error", {}},
        {"no groups", "{}", "agy_not_signed_in", {}},
        {"groups not an array", doc("{}"), "agy_not_signed_in", {}},
        {"fractions clamp and round",
         doc(R"([{"buckets":[{"window":"daily","remaining_fraction":-0.5},{"window":"1D","remaining_fraction":1.5},)"
             R"({"window":"7d","remaining_fraction":"0.5"},{"window":5,"remaining_fraction":0.5}]}])"),
         std::nullopt,
         {"antigravity/one_day/100.000000", "antigravity/one_day/0.000000"}},
        {"group without buckets or name",
         doc(R"([7,{"name":"X"},{"name":"Big  Team","buckets":[{"window":"FIVE_HOUR","remaining_fraction":1,"id":"nodash"}]}])"),
         std::nullopt,
         {"big__team/five_hour/0.000000"}},
    };
    for (const auto& c : cases) {
        auto result = AgyCapture::parse_agy_output(c.output, kNow);
        std::vector<std::string> got;
        if (result) {
            for (const auto& reading : *result)
                got.push_back(reading.limit_id + "/" + reading.window + "/" + std::to_string(*reading.used_pct));
        } else {
            EXPECT_EQ(std::optional<std::string>(result.error().message), c.failure) << c.name;
        }
        if (result) {
            EXPECT_EQ(c.failure, std::nullopt) << c.name;
        }
        EXPECT_EQ(got, c.readings) << c.name;
    }
}

TEST(CaptureExchangeTests, AgyOutputIsCutAtItsCap) {
    TempDir dir;
    // A document after 4 MiB of padding is never seen.
    const fs::path program = writeScript(
        dir / "agy",
        "head -c 4194304 /dev/zero | tr '\\0' 'x'\n"
        "echo\n"
        "echo "
        "'{\"command\":{\"data\":{\"groups\":[{\"buckets\":[{\"window\":\"5h\",\"remaining_fraction\":0}]}]}}}'\n");
    auto result = AgyCapture::capture_agy(program, dir.path(), kNow, 10s);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "agy_not_signed_in");
}

TEST(CaptureExchangeTests, AgyThatKeepsRunningIsStoppedEvenAfterAFullDocument) {
    TempDir dir;
    const fs::path program = writeScript(
        dir / "bin/agy",
        "echo $$ > \"$(dirname \"$0\")/pid\"\n"
        "echo '{\"command\":{\"data\":{\"groups\":[{\"buckets\":[{\"window\":\"5h\",\"remaining_fraction\":0}]}]}}}'\n"
        "sleep 600 &\n"
        "sleep 600\n");
    expectHangingPeerKilled([&] { return AgyCapture::capture_agy(program, dir.path(), kNow, kHangDeadline); },
                            "agy did not answer in time");
}

}  // namespace
}  // namespace tallyloom
