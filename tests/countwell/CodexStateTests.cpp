#include <gtest/gtest.h>

#include "countwell/tallyloom-core/sources/CodexRolloutState.h"

namespace tallyloom::codex_rollout {
namespace {

using nlohmann::json;

const std::filesystem::path kRolloutPath =
    "/logs/sessions/2025/01/02/rollout-2025-01-02T03-04-05-aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee.jsonl";
const std::string kRolloutId = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
const std::filesystem::path kPlainPath = "/logs/notes.jsonl";

State populatedState() {
    State s;
    s.own = "own-id";
    s.owner = "fork-id";
    s.threads["own-id"] =
        Thread{"/work/app", "codex_cli", "main", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    s.threads["fork-id"] = Thread{std::nullopt, std::nullopt, std::nullopt, "reviewer", "own-id", "root-id", "own-id"};
    s.model = "gpt-5";
    s.last_total = "1200-800-0-300-64";
    s.last_line_ms = -5;
    s.legacy = "own-id";
    s.marked = true;
    s.unsourced = "fork-id";
    s.replaying = true;
    s.vouch = "0123456789abcdef";
    s.started_ms = 1700000000000;
    s.vouch_reset = 1700600000;
    s.asked = true;
    return s;
}

TEST(CodexStateTests, UnreadableStatesGiveTheDefault) {
    const std::vector<std::pair<const char*, json>> cases = {
        {"null", json()},
        {"string", json("state")},
        {"number", json(42)},
        {"null boolean", json{{"marked", nullptr}}},
        {"fractional integer", json{{"started_ms", 1.5}}},
        {"integer above int64", json{{"last_line_ms", 9223372036854775808ULL}}},
        {"text for threads", json{{"threads", "a"}}},
        {"thread member of wrong kind", json{{"threads", {{"t", {{"cwd", 5}}}}}}},
        {"too many array values", json::array({nullptr, nullptr, json::object(), nullptr, nullptr, nullptr, nullptr,
                                               false, nullptr, false, nullptr, nullptr, nullptr, false, 1})},
        {"own as number", json{{"own", 7}, {"owner", "x"}}},
    };
    for (const auto& [name, value] : cases) EXPECT_EQ(State::from_json(value), State{}) << name;
}

TEST(CodexStateTests, ReadsKnownMembersAndSkipsOthers) {
    State s = State::from_json(json{{"own", "abc"}, {"extra", {1, 2, 3}}});
    State expected;
    expected.own = "abc";
    EXPECT_EQ(s, expected);

    // The positional form: missing values at the end keep their defaults.
    State positional = State::from_json(json::array({"abc", "def", {{"t", json::array({"/w"})}}}));
    expected.owner = "def";
    expected.threads["t"].cwd = "/w";
    EXPECT_EQ(positional, expected);
}

TEST(CodexStateTests, DefaultStateWritesEveryMemberInOrder) {
    nlohmann::ordered_json j = State{}.to_json();
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"own", "owner", "threads", "model", "last_total", "last_line_ms",
                                              "legacy", "marked", "unsourced", "replaying", "vouch", "started_ms",
                                              "vouch_reset", "asked"}));
    EXPECT_EQ(j.dump(), R"({"own":null,"owner":null,"threads":{},"model":null,"last_total":null,)"
                        R"("last_line_ms":null,"legacy":null,"marked":false,"unsourced":null,"replaying":false,)"
                        R"("vouch":null,"started_ms":null,"vouch_reset":null,"asked":false})");
}

TEST(CodexStateTests, WrittenStateReadsBackEqual) {
    State s = populatedState();
    nlohmann::ordered_json written = s.to_json();
    EXPECT_EQ(State::from_json(json::parse(written.dump())), s);
    // Threads come out in byte order of their ids, all seven members present.
    EXPECT_EQ(written["threads"].begin().key(), "fork-id");
    EXPECT_EQ(written["threads"]["own-id"].size(), 7u);
    EXPECT_TRUE(written["threads"]["own-id"]["agent"].is_null());
}

TEST(CodexStateTests, FileNamesGiveLabelsAndThreadIds) {
    EXPECT_EQ(State{}.own_id(kRolloutPath), kRolloutId);
    EXPECT_EQ(State{}.own_id(kPlainPath), "");
    EXPECT_EQ(name_session_id(kRolloutPath.string() + ".zst"), kRolloutId);
    EXPECT_EQ(file_label("/logs/notes.jsonl"), "notes");
    EXPECT_EQ(file_label("/logs/notes.jsonl.zst"), "notes");
    EXPECT_EQ(file_label("/logs/notes.zst.jsonl"), "notes.zst");
    EXPECT_EQ(file_label("/logs/bad\xff.jsonl"), std::nullopt);
    // An id shorter than 32 bytes is no id.
    EXPECT_EQ(name_session_id("/logs/rollout-2025-01-02T03-04-05-short.jsonl"), std::nullopt);
    EXPECT_EQ(name_session_id("/logs/other-2025-01-02T03-04-05-aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee.jsonl"),
              std::nullopt);

    State withOwn;
    withOwn.own = "mine";
    EXPECT_EQ(withOwn.own_id(kRolloutPath), "mine");
}

TEST(CodexStateTests, AdoptThreadOnlyTakesKnownThreads) {
    State s;
    s.threads["known"] = Thread{};
    const State before = s;
    s.adopt_thread("stranger", kRolloutPath);
    EXPECT_EQ(s, before);

    s.adopt_thread(kRolloutId, kRolloutPath);
    EXPECT_EQ(s.owner, kRolloutId);
    EXPECT_TRUE(s.marked);
    EXPECT_FALSE(s.thread_differs(kRolloutPath));

    s.adopt_thread("known", kRolloutPath);
    EXPECT_EQ(s.owner, "known");
    EXPECT_TRUE(s.thread_differs(kRolloutPath));
}

TEST(CodexStateTests, KeyThreadFollowsForkChains) {
    State s;
    s.threads["a"].forked_from = "b";
    s.threads["b"].forked_from = "c";
    s.threads["c"] = Thread{};
    EXPECT_EQ(s.key_thread("a"), "c");
    EXPECT_EQ(s.key_thread("unknown"), "unknown");

    State cycle;
    cycle.threads["a"].forked_from = "b";
    cycle.threads["b"].forked_from = "a";
    EXPECT_EQ(cycle.key_thread("a"), "a");  // 64 steps end where they started
    cycle.threads["self"].forked_from = "self";
    EXPECT_EQ(cycle.key_thread("self"), "self");

    s.marked = true;
    EXPECT_EQ(s.key_thread("a"), "a");
}

TEST(CodexStateTests, CreatorNeedsAWindowOrTheStartPeriod) {
    State s;
    s.vouch = "hash";
    s.started_ms = 1000000;
    EXPECT_EQ(s.creator_for(1000000 + 900000, false), "hash");
    EXPECT_EQ(s.creator_for(1000000 + 900001, false), std::nullopt);
    EXPECT_EQ(s.creator_for(1000000 + 900001, true), "hash");
    EXPECT_EQ(s.creator_for(0, false), "hash");  // before the start counts as within it

    s.started_ms.reset();
    EXPECT_EQ(s.creator_for(5, true), "hash");
    EXPECT_EQ(s.creator_for(5, false), std::nullopt);
    s.vouch.reset();
    EXPECT_EQ(s.creator_for(5, true), std::nullopt);
}

TEST(CodexStateTests, ContextPicksSessionAndInheritsFromTheOwnThread) {
    State s;
    s.own = "own";
    s.threads["own"] = Thread{"/work/app", "codex_cli", "main", std::nullopt, std::nullopt, std::nullopt, std::nullopt};

    // A sub-agent whose root is its own id reports its parent as session.
    s.threads["sub"] = Thread{std::nullopt, std::nullopt, std::nullopt, "reviewer", "parent", "sub", std::nullopt};
    s.owner = "sub";
    ThreadContext ctx = s.context(kPlainPath);
    EXPECT_EQ(ctx.key_id, "sub");
    EXPECT_EQ(ctx.session_id, "parent");
    EXPECT_EQ(ctx.agent, "reviewer");
    EXPECT_EQ(ctx.cwd, "/work/app");
    EXPECT_EQ(ctx.branch, "main");
    EXPECT_EQ(ctx.originator, "codex_cli");

    // With another root the root is the session.
    s.threads["sub"].root = "root";
    EXPECT_EQ(s.context(kPlainPath).session_id, "root");

    // Without an agent the thread is its own session, whatever root and parent say.
    s.threads["plain"] = Thread{"/other", std::nullopt, std::nullopt, std::nullopt, "parent", "root", std::nullopt};
    s.owner = "plain";
    ctx = s.context(kPlainPath);
    EXPECT_EQ(ctx.session_id, "plain");
    EXPECT_EQ(ctx.agent, std::nullopt);
    EXPECT_EQ(ctx.cwd, "/other");

    // No owner: the own thread.
    s.owner.reset();
    EXPECT_EQ(s.context(kPlainPath).key_id, "own");
}

}  // namespace
}  // namespace tallyloom::codex_rollout
