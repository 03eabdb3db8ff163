#include "tests/Services/API/APITestBench.h"

#include <gtest/gtest.h>

namespace {

using namespace APITesting;

struct ActivityBench : Bench {
    std::string token;
    ActivityBench() {
        server->start();
        token = allow(R"(["activities","alerts","events"])");
    }
    Response put(const std::string& id, const std::string& body, const std::string& as) {
        return call("PUT", "/v1/activities/" + id, body, as);
    }
    std::string clientID(size_t index = 0) const { return server->clients().value().at(index).id; }
};

TEST(APIActivities, CreateReplaceEndAndLimit) {
    ActivityBench bench;
    const std::string& token = bench.token;
    const struct {
        const char* method;
        int status;
    } steps[] = {{"PUT", 201}, {"PUT", 200}, {"DELETE", 200}, {"DELETE", 404}};
    for (const auto& step : steps)
        EXPECT_EQ(bench.call(step.method, "/v1/activities/build", R"({"text":"Build"})", token).status, step.status);

    for (const char* id : {"e", "b", "d", "a", "c"}) EXPECT_EQ(bench.put(id, R"({"text":"x"})", token).status, 201);
    EXPECT_EQ(bench.call("GET", "/v1/activities", "", token).body, R"({"activities":["a","b","c","d","e"]})");
    const Response sixth = bench.put("f", R"({"text":"x"})", token);
    EXPECT_EQ(sixth.status, 409);
    EXPECT_EQ(sixth.message(), "An app can show 5 activities; end one first");
    EXPECT_EQ(bench.put("a", R"({"text":"again"})", token).status, 200);

    // Another client's limit and ids are its own.
    const std::string other = bench.allow(R"(["activities"])");
    EXPECT_EQ(bench.put("a", R"({"text":"x"})", other).status, 201);
    EXPECT_TRUE(bench.centre.activity("api." + bench.clientID(0) + ".a"));
    EXPECT_TRUE(bench.centre.activity("api." + bench.clientID(1) + ".a"));
}

TEST(APIActivities, WingsFollowTheLatestRequest) {
    ActivityBench bench;
    bench.put("build", R"({"text":"Build","progress":0.5,"icon":"hammer","tint":"#FF0000","priority":"high"})",
              bench.token);
    const std::string wing = "api." + bench.clientID() + ".build";
    const auto posted = bench.centre.activity(wing);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->leadingContent(), WingContent::ring(0.5, WingTint::rgb(1, 0, 0), "hammer"));
    EXPECT_EQ(posted->trailingContent(), WingContent::text("Build", WingTint::rgb(1, 0, 0)));
    EXPECT_EQ(bench.centre.queue().entries().front().priority, 80);

    bench.put("build", R"({"text":"Done"})", bench.token);
    const auto replaced = bench.centre.activity(wing);
    EXPECT_EQ(replaced->leadingContent(), WingContent::icon("app.badge.fill", WingTint::accent()));
    EXPECT_EQ(replaced->trailingContent(), WingContent::text("Done", WingTint::primaryText()));
    // The earlier post's builders read the same state.
    EXPECT_EQ(posted->trailingContent(), WingContent::text("Done", WingTint::primaryText()));
}

TEST(APIActivities, ExpiredActivitiesAreForgotten) {
    ActivityBench bench;
    bench.put("short", R"({"text":"Short","expiresIn":5})", bench.token);
    bench.put("kept", R"({"text":"Kept","expiresIn":5})", bench.token);
    bench.advance(3);
    bench.put("kept", R"({"text":"Kept"})", bench.token);  // replaced without expiry before the 5 s
    bench.advance(2.2);
    EXPECT_FALSE(bench.centre.activity("api." + bench.clientID() + ".short"));
    EXPECT_EQ(bench.call("GET", "/v1/activities", "", bench.token).body, R"({"activities":["kept"]})");
    EXPECT_EQ(bench.put("short", R"({"text":"again"})", bench.token).status, 201);

    // Hidden by a profile past its deadline: the centre still holds it, so do we, until it lets go.
    bench.put("hidden", R"({"text":"Hidden","expiresIn":1})", bench.token);
    bench.centre.isSuppressed = [](const std::string& id) { return id.ends_with(".hidden"); };
    bench.centre.refreshSuppression();
    bench.advance(3);
    EXPECT_EQ(bench.server->openConnectionCount(), 0u);
    EXPECT_TRUE(bench.activities.items().contains("api." + bench.clientID() + ".hidden"));
    bench.centre.isSuppressed = nullptr;
    bench.centre.refreshSuppression();
    bench.advance(1.5);
    EXPECT_FALSE(bench.activities.items().contains("api." + bench.clientID() + ".hidden"));
}

TEST(APIActivities, AlertsReplaceTheClientsPreviousOne) {
    ActivityBench bench;
    EXPECT_EQ(bench.call("POST", "/v1/alerts", R"({"text":"One","sound":"Glass"})", bench.token).status, 202);
    EXPECT_EQ(bench.call("POST", "/v1/alerts", R"({"text":"Two"})", bench.token).body, R"({"ok":true})");
    const std::string prefix = "api.alert." + bench.clientID() + ".";
    EXPECT_FALSE(bench.centre.activity(prefix + "1"));
    const auto second = bench.centre.activity(prefix + "2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->leadingContent(), WingContent::icon("bell.fill", WingTint::accent()));
    EXPECT_EQ(second->trailingContent(), WingContent::text("Two", WingTint::accent()));
    EXPECT_FALSE(second->onTap);
    EXPECT_EQ(bench.sounds.played, std::vector<std::string>{"Glass"});
    bench.advance(3.1);
    EXPECT_FALSE(bench.centre.activity(prefix + "2"));
}

TEST(APIActivities, ClicksTellTheOwnerAndOpenLinksWithConsentForOtherApps) {
    ActivityBench bench;
    DesktopEntry browser;
    browser.id = "firefox";
    browser.name = "Firefox";
    DesktopEntry music;
    music.id = "org.music.Player";
    music.name = "Music Player";
    bench.workspace.schemeHandlers = {{"https", browser}, {"music", music}};
    bench.put("web", R"({"text":"Web","url":"https://example.com/42"})", bench.token);
    bench.put("song", R"({"text":"Song","url":"Music://track/1"})", bench.token);
    const auto stream = bench.listener.connect();
    bench.listener.send(stream, bench.request("GET", "/v1/events", "", bench.token));
    bench.queue.runDue();

    // The link's application is looked up off the main queue; wait for what the tap leads to.
    const auto tap = [&](const std::string& id, const std::function<bool()>& until) {
        bench.centre.activity("api." + bench.clientID() + "." + id)->onTap();
        EXPECT_TRUE(bench.queue.runUntil(until, 10));
    };
    tap("web", [&] { return bench.workspace.openedURLs.size() == 1; });
    EXPECT_EQ(bench.workspace.openedURLs, std::vector<std::string>{"https://example.com/42"});
    EXPECT_NE(bench.listener.connections[stream].written.find("event: activity.clicked\ndata: {\"id\":\"web\"}\n\n"),
              std::string::npos);

    tap("song", [&] { return bench.presenter.onScreen; });
    EXPECT_EQ(bench.presenter.shown.back().title, "Open another app?");
    EXPECT_EQ(bench.presenter.shown.back().target, "Music Player");
    bench.advance(1);
    bench.presenter.answer(true);
    EXPECT_EQ(bench.workspace.openedURLs.back(), "Music://track/1");
    EXPECT_EQ(bench.server->clients().value()[0].approvedSchemes, std::vector<std::string>{"music"});
    const size_t asked = bench.presenter.shown.size();
    tap("song", [&] { return bench.workspace.openedURLs.size() == 3; });
    EXPECT_EQ(bench.presenter.shown.size(), asked);  // approved once for this client and scheme
}

TEST(APIActivities, RevokingEndsActivitiesAndStreams) {
    ActivityBench bench;
    for (const char* id : {"a", "b", "c"}) bench.put(id, R"({"text":"x"})", bench.token);
    std::vector<HTTPListener::ConnectionID> streams;
    for (int i = 0; i < 2; ++i) {
        streams.push_back(bench.listener.connect());
        bench.listener.send(streams.back(), bench.request("GET", "/v1/events", "", bench.token));
    }
    bench.queue.runDue();
    EXPECT_EQ(bench.server->streamCount(), 2u);
    bench.server->revoke(bench.clientID());
    EXPECT_EQ(bench.server->streamCount(), 0u);
    for (auto id : streams) EXPECT_TRUE(bench.listener.connections[id].cancelled);
    EXPECT_TRUE(bench.centre.activities().empty());
    EXPECT_EQ(bench.call("GET", "/v1/activities", "", bench.token).status, 401);
}

}  // namespace
