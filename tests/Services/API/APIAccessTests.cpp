#include "tests/Services/API/APITestBench.h"

#include <gtest/gtest.h>

namespace {

using namespace APITesting;

const char* kAuth = R"({"name":"Deploy","scopes":["shelf","shelf","activities"],"reason":"Ships builds"})";

struct AccessBench : Bench {
    AccessBench() { server->start(); }

    HTTPListener::ConnectionID ask(const std::string& body = kAuth) {
        const auto id = listener.connect();
        listener.send(id, request("POST", "/v1/auth", body));
        queue.runDue();
        return id;
    }
    Response answerOf(HTTPListener::ConnectionID id) { return parseResponse(listener.connections[id].written); }
};

TEST(APIAccess, AllowIsInertForTheFirstMomentThenRegisters) {
    AccessBench bench;
    const auto id = bench.ask();
    ASSERT_EQ(bench.presenter.shown.size(), 1u);
    const APIConsentQuestion& question = bench.presenter.shown[0];
    EXPECT_EQ(question.title, "Allow access to the island?");
    EXPECT_EQ(question.program, "/usr/bin/curl");
    EXPECT_EQ(question.scopes, (std::vector<APIScope>{APIScope::shelf, APIScope::shelf, APIScope::activities}));
    EXPECT_EQ(question.reason, "Ships builds");

    bench.advance(0.79);
    EXPECT_FALSE(bench.presenter.allowEnabled);
    bench.presenter.answer(true);  // too early: nothing happens
    EXPECT_TRUE(bench.presenter.onScreen);
    EXPECT_TRUE(bench.answerOf(id).body.empty());
    bench.advance(0.02);
    EXPECT_TRUE(bench.presenter.allowEnabled);
    bench.presenter.answer(true);
    const Response response = bench.answerOf(id);
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.json()["scopes"], (nlohmann::json{"activities", "shelf"}));
    EXPECT_FALSE(bench.presenter.onScreen);
}

TEST(APIAccess, RefusalsDenialsAndTimeout) {
    AccessBench bench;
    const auto first = bench.ask();
    // Body errors come before the pending rule; the pending rule before the throttle.
    EXPECT_EQ(bench.answerOf(bench.ask("not json")).code(), "bad_json");
    EXPECT_EQ(bench.answerOf(bench.ask(R"({"name":"x","scopes":["wings"]})")).code(), "bad_json");
    EXPECT_EQ(bench.answerOf(bench.ask(R"({"name":"x","scopes":[]})")).code(), "no_scopes");
    const Response busy = bench.answerOf(bench.ask());
    EXPECT_EQ(busy.status, 409);
    EXPECT_EQ(busy.message(), "Another app is waiting for an answer");

    bench.advance(119);
    EXPECT_TRUE(bench.answerOf(first).body.empty());
    bench.advance(1.5);  // two minutes without an answer
    EXPECT_EQ(bench.answerOf(first).code(), "denied");
    EXPECT_FALSE(bench.presenter.onScreen);

    const auto escaped = bench.ask();
    bench.presenter.answer(false);
    EXPECT_EQ(bench.answerOf(escaped).message(), "The user didn't allow access");
    EXPECT_TRUE(bench.server->clients().value().empty());
}

TEST(APIAccess, FiveAcceptedRequestsAMinute) {
    AccessBench bench;
    for (int i = 0; i < 5; ++i) {
        const auto id = bench.ask();
        bench.presenter.answer(false);
        EXPECT_EQ(bench.answerOf(id).code(), "denied");
    }
    const Response throttled = bench.answerOf(bench.ask());
    EXPECT_EQ(throttled.status, 429);
    EXPECT_EQ(throttled.message(), "Too many access requests; try again in a minute");
    EXPECT_EQ(bench.presenter.shown.size(), 5u);
    bench.advance(60);
    bench.ask();
    EXPECT_EQ(bench.presenter.shown.size(), 6u);
}

TEST(APIAccess, AHangUpWithdrawsOnlyItsOwnQuestion) {
    AccessBench bench;
    // While the caller is being identified.
    bench.callers.holdAnswers = true;
    const auto early = bench.ask();
    bench.listener.hangUp(early);
    bench.callers.answerAll();
    bench.queue.runDue();
    EXPECT_TRUE(bench.presenter.shown.empty());

    // While the window is shown.
    bench.callers.holdAnswers = false;
    const auto waiting = bench.ask();
    ASSERT_TRUE(bench.presenter.onScreen);
    bench.listener.hangUp(waiting);
    EXPECT_FALSE(bench.presenter.onScreen);
    EXPECT_TRUE(bench.listener.connections[waiting].written.empty());
    EXPECT_TRUE(bench.server->clients().value().empty());

    // A link question that replaced the access question stays when the caller hangs up.
    const auto replaced = bench.ask();
    bool linkAnswered = false;
    bench.consent.askToOpen("Deploy", "Music", "music://x", [&](bool) { linkAnswered = true; });
    EXPECT_EQ(bench.answerOf(replaced).code(), "denied");
    bench.listener.hangUp(replaced);
    EXPECT_TRUE(bench.presenter.onScreen);
    EXPECT_FALSE(linkAnswered);
}

TEST(APIAccess, ACallerOfAnotherUserIsDeniedWithoutAWindow) {
    AccessBench bench;
    bench.callers.answer = CallerInfo{0u, std::string("/usr/bin/curl")};
    EXPECT_EQ(bench.answerOf(bench.ask()).code(), "denied");
    EXPECT_TRUE(bench.presenter.shown.empty());

    // An unknown caller is asked about, with no program.
    bench.callers.answer = CallerInfo{};
    bench.ask();
    ASSERT_EQ(bench.presenter.shown.size(), 1u);
    EXPECT_EQ(bench.presenter.shown[0].program, std::nullopt);
}

}  // namespace
