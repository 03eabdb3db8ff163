#include "tests/Services/API/APITestBench.h"

#include "Platform/Crypto.h"
#include "Platform/Fake/LogCapture.h"
#include "tests/Support/FullDisk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

using namespace APITesting;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(APIServerLifecycle, ListensOnTheFirstFreePortAndWritesTheDiscoveryFile) {
    LogCapture log;
    Bench bench;
    bench.listener.takenPorts = {7419, 7420};
    bench.server->applyEnabledSetting();
    EXPECT_EQ(bench.server->port().value(), 7421);
    EXPECT_EQ(bench.listener.listenAttempts, (std::vector<uint16_t>{7419, 7420, 7421}));
    const auto messages = log.messages("app");
    EXPECT_EQ(std::ranges::count_if(messages, [](const std::string& m) { return m.starts_with("api: port 74"); }), 2);
    EXPECT_NE(std::ranges::find(messages, "api: listening on 127.0.0.1:7421"), messages.end());

    const fs::path discovery = bench.folder.path() / "api.json";
    const auto json = nlohmann::json::parse(readFile(discovery));
    EXPECT_EQ(json,
              (nlohmann::json{{"api", 1}, {"host", "127.0.0.1"}, {"pid", 4242}, {"port", 7421}, {"version", "1.2.3"}}));
    EXPECT_EQ(modeOf(discovery), 0600u);

    // A second start changes nothing; stop removes the file; so does the end of the process.
    bench.server->start();
    EXPECT_EQ(bench.listener.listenAttempts.size(), 3u);
    bench.server->stop();
    EXPECT_FALSE(fs::exists(discovery));
    EXPECT_EQ(bench.server->port().value(), std::nullopt);
    bench.server->start();
    EXPECT_TRUE(fs::exists(discovery));
    bench.server.reset();
    EXPECT_FALSE(fs::exists(discovery));
}

TEST(APIServerLifecycle, NoFreePortIsShownNotHidden) {
    LogCapture log;
    Bench bench;
    for (uint16_t p = 7419; p <= 7429; ++p) bench.listener.takenPorts.insert(p);
    bench.server->start();
    EXPECT_EQ(bench.server->port().value(), std::nullopt);
    EXPECT_EQ(bench.server->problem().value(), "No free port from 7419 to 7429");
    EXPECT_FALSE(fs::exists(bench.folder.path() / "api.json"));
    EXPECT_EQ(
        std::ranges::count_if(log.messages("app"), [](const std::string& m) { return m.starts_with("api: port"); }),
        11);

    bench.listener.takenPorts.clear();
    bench.enabled = false;
    bench.server->applyEnabledSetting();
    bench.enabled = true;
    bench.server->applyEnabledSetting();
    EXPECT_EQ(bench.server->port().value(), 7419);
    EXPECT_EQ(bench.server->problem().value(), std::nullopt);
}

// A discovery file that cannot be written on a full disk is shown, and is
// written by itself once there is room, while the server listens.
TEST(APIServerLifecycle, ADiscoveryFileThatCouldNotBeWrittenIsWrittenOnceThereIsRoom) {
    Bench bench;
    const fs::path discovery = bench.folder.path() / "api.json";
    {
        FullDisk full;
        bench.server->start();
        bench.queue.advance(30);
        EXPECT_FALSE(fs::exists(discovery));
        EXPECT_EQ(bench.server->problem().value(), "Couldn't write api.json");
    }
    bench.queue.advance(15);
    EXPECT_EQ(nlohmann::json::parse(readFile(discovery))["port"], 7419);
    EXPECT_EQ(bench.server->problem().value(), std::nullopt);

    // Stopped while it cannot be written: nothing is written after the stop.
    bench.server->stop();
    {
        FullDisk full;
        bench.server->start();
        bench.server->stop();
    }
    bench.queue.advance(30);
    EXPECT_FALSE(fs::exists(discovery));
}

TEST(APIServerConnections, UnparseableBytes) {
    Bench bench;
    bench.server->start();
    const auto garbled = bench.listener.connect();
    bench.listener.sendInvalid(garbled, "bad request line");
    const Response response = parseResponse(bench.listener.connections[garbled].written);
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.body, R"({"error":{"code":"bad_request","message":"bad request line"}})");
    EXPECT_EQ(bench.server->openConnectionCount(), 0u);
}

TEST(APIServerRoutes, GuardsInTheirOrder) {
    Bench bench;
    bench.server->start();
    const std::string token = bench.allow(R"(["activities"])");

    auto fromPage = bench.request("GET", "/v1", "", token);
    fromPage.headers["origin"] = "null";
    EXPECT_EQ(bench.call(fromPage).code(), "browser_refused");
    auto foreign = bench.request("GET", "/v1/me", "", token);
    foreign.headers["host"] = "127.0.0.1.evil";
    EXPECT_EQ(bench.call(foreign).status, 403);

    const struct {
        const char* method;
        const char* path;
        bool withToken;
        int status;
        const char* code;
        const char* message;
    } cases[] = {
        {"GET", "/", false, 404, "not_found", "Use /v1"},
        {"GET", "/v2/me", true, 404, "not_found", "Use /v1"},
        {"GET", "http://127.0.0.1:7419/v1", true, 404, "not_found", "Use /v1"},
        {"POST", "/v1", false, 401, "unauthorized",
         "Send the token from POST /v1/auth as 'Authorization: Bearer \u2026'"},
        {"POST", "/v1", true, 404, "not_found", "No route POST /v1"},
        {"GET", "/v1/auth", true, 404, "not_found", "No route GET /v1/auth"},
        {"GET", "/v1/me/extra", true, 404, "not_found", "No route GET /v1/me/extra"},
        {"PUT", "/v1/activities", true, 404, "not_found", "No route PUT /v1/activities"},
        {"DELETE", "/v1/activities/a/b", true, 404, "not_found", "No route DELETE /v1/activities/a/b"},
        {"PATCH", "/v1/activities/build", true, 404, "not_found", "No route PATCH /v1/activities/build"},
        {"GET", "/v1/state", true, 403, "missing_scope",
         "This app wasn't allowed 'island'; ask for it with POST /v1/auth"},
        {"GET", "/v1/nosuchroute", true, 404, "not_found", "No route GET /v1/nosuchroute"},
        {"PUT", "/v1/activities/a%20b", true, 400, "bad_id", "ids are 1\u202664 of letters, digits, - _ ."},
    };
    for (const auto& c : cases) {
        auto r = bench.request(c.method, c.path, R"({"text":"x"})", c.withToken ? std::optional(token) : std::nullopt);
        const Response response = bench.call(r);
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(response.code(), c.code) << c.method << " " << c.path;
        EXPECT_EQ(response.message(), c.message) << c.method << " " << c.path;
    }
    // A bad body is reported before a bad id; an unknown token gets 401.
    EXPECT_EQ(bench.call("PUT", "/v1/activities/a%20b", "{}", token).code(), "bad_json");
    EXPECT_EQ(bench.call("GET", "/v1/me", "", "kor_" + std::string(43, 'A')).status, 401);

    const Response description = bench.call("GET", "/v1/");
    EXPECT_EQ(
        description.body,
        R"({"api":1,"docs":"docs/API.md","name":"Korvid","scopes":["activities","alerts","island","media","nowplaying","shelf","events"],"version":"1.2.3"})");
}

TEST(APIServerRoutes, RateLimitPerClientOnTheMonotonicClock) {
    Bench bench;
    bench.server->start();
    const std::string token = bench.allow(R"(["island"])");
    bench.advance(5);  // a full bucket
    int served = 0;
    for (int i = 0; i < 41; ++i)
        if (bench.call("GET", "/v1/me", "", token).status == 200) ++served;
    EXPECT_EQ(served, 40);
    Response refused = bench.call("GET", "/v1/me", "", token);
    EXPECT_EQ(refused.code(), "rate_limited");
    EXPECT_EQ(refused.message(), "Slow down: 20 requests a second");
    bench.advance(0.05);
    EXPECT_EQ(bench.call("GET", "/v1/me", "", token).status, 200);
}

TEST(APIServerRoutes, IslandStateAndCommands) {
    Bench bench;
    bench.server->start();
    const std::string token = bench.allow(R"(["island"])");
    EXPECT_EQ(bench.call("GET", "/v1/state", "", token).json(),
              (nlohmann::json{{"open", false}, {"section", nullptr}, {"sections", {"music", "shelf", "timer"}}}));
    EXPECT_EQ(bench.call("POST", "/v1/island", R"({"action":"toggle"})", token).status, 200);
    EXPECT_TRUE(bench.island.isOpen());
    bench.call("POST", "/v1/island", R"({"action":"toggle"})", token);
    EXPECT_FALSE(bench.island.isOpen());
    bench.call("POST", "/v1/island", R"({"action":"open","section":"timer"})", token);
    EXPECT_EQ(bench.call("GET", "/v1/state", "", token).json()["section"], "timer");

    const Response missing = bench.call("POST", "/v1/island", R"({"action":"open","section":"weather"})", token);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.message(), "Sections: music, shelf, timer");
}

TEST(APIServerRoutes, MediaAndNowPlaying) {
    Bench bench;
    bench.server->start();
    const std::string token = bench.allow(R"(["media","nowplaying"])");
    EXPECT_EQ(bench.call("GET", "/v1/nowplaying", "", token).body, R"({"playing":false})");
    EXPECT_EQ(bench.call("POST", "/v1/media", R"({"action":"play"})", token).status, 409);

    NowPlayingSnapshot song;
    song.title = "AC/DC Live";
    song.artist = "Band";
    song.isPlaying = true;
    song.duration = 200;
    song.elapsed = 10;
    song.rate = 1;
    song.sampledAt = bench.queue.now();
    song.bundleID = "org.mpris.helper";
    song.parentBundleID = "spotify";
    bench.music.set(song);
    bench.advance(2);
    const auto playing = bench.call("GET", "/v1/nowplaying", "", token);
    EXPECT_EQ(playing.json()["app"], "spotify");
    EXPECT_EQ(playing.json()["position"], 12.0);
    EXPECT_NE(playing.body.find("AC/DC"), std::string::npos);  // answers do not escape "/"

    EXPECT_EQ(bench.call("POST", "/v1/media", R"({"action":"play"})", token).body, R"({"ok":true})");
    EXPECT_TRUE(bench.music.sent.empty());
    bench.call("POST", "/v1/media", R"({"action":"pause"})", token);
    EXPECT_EQ(bench.music.sent.size(), 1u);
    EXPECT_EQ(bench.call("POST", "/v1/media", R"({"action":"seek","seconds":-1})", token).message(),
              "seek needs seconds \u2265 0");
    EXPECT_EQ(bench.call("POST", "/v1/media", R"({"action":"skip","seconds":3601})", token).code(), "bad_seconds");
    EXPECT_EQ(bench.call("POST", "/v1/media", R"({"action":"skip","seconds":-3600})", token).status, 200);
    EXPECT_EQ(bench.music.skipped, std::vector<double>{-3600});
}

TEST(APIServerRoutes, ShelfTakesOnlyRegularFilesAndFolders) {
    Bench bench;
    bench.server->start();
    const std::string token = bench.allow(R"(["shelf"])");
    const fs::path a = bench.folder.path() / "a.txt";
    std::ofstream(a) << "a";
    const auto call = [&](const std::string& body) { return bench.call("POST", "/v1/shelf", body, token); };
    EXPECT_EQ(call(R"({"files":["/nonexistent/x"]})").code(), "nothing_added");
    EXPECT_EQ(call(R"({"files":["/dev/null"]})").code(), "nothing_added");
    EXPECT_EQ(call(R"({"files":[")" + a.string() + R"(","/tmp"]})").body, R"({"added":1})");
    EXPECT_EQ(call(R"({"text":"note","files":[]})").status, 201);
    EXPECT_EQ(call(R"({"text":"note","url":"https://example.com"})").code(), "bad_shelf");
    // The file system would stop at the NUL and find a.txt; the shelf would show it as a.txt\0.png.
    const size_t asked = bench.shelf.calls.size();
    EXPECT_EQ(call(R"({"files":[")" + a.string() + R"(\u0000.png"]})").code(), "bad_path");
    EXPECT_EQ(call(R"({"files":[")" + a.string() + R"(\n"]})").code(), "bad_path");
    EXPECT_EQ(bench.shelf.calls.size(), asked);
}

TEST(APIServerRegistry, TokensAreShownOnceAndStoredHashed) {
    Bench bench;
    bench.server->start();
    const std::string token = bench.allow(R"(["shelf","activities","shelf"])", " Deploy ");
    EXPECT_EQ(token.size(), 47u);
    const fs::path file = bench.folder.path() / "api-clients.json";
    EXPECT_EQ(modeOf(file), 0600u);
    const auto stored = nlohmann::json::parse(readFile(file));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["tokenHash"], Crypto::sha256Hex(token));
    EXPECT_EQ(stored[0]["name"], "Deploy");
    EXPECT_EQ(stored[0]["program"], "/usr/bin/curl");
    EXPECT_EQ(stored[0]["scopes"], (nlohmann::json{"activities", "shelf"}));
    EXPECT_EQ(readFile(file).find(token), std::string::npos);

    // A second approval is a second client with its own working token.
    const std::string second = bench.allow(R"(["island"])");
    EXPECT_NE(second, token);
    EXPECT_EQ(bench.call("GET", "/v1/me", "", token).json()["name"], "Deploy");
    EXPECT_EQ(bench.call("GET", "/v1/me", "", second).status, 200);

    for (const APIClient& client : std::vector<APIClient>(bench.server->clients().value()))
        bench.server->revoke(client.id);
    EXPECT_EQ(readFile(file), "[]");
    EXPECT_EQ(bench.call("GET", "/v1/me", "", token).status, 401);
}

// Last uses are kept to within a minute, and the stamps of several clients
// are written (and the list published) together, a few seconds after the
// first of them, not once per request.
TEST(APIServerRegistry, LastUsesAreWrittenTogetherAtMostOnceAMinuteEach) {
    Bench bench;
    bench.server->start();
    const std::string first = bench.allow(R"(["island"])");
    const std::string second = bench.allow(R"(["island"])", "Second");
    const fs::path file = bench.folder.path() / "api-clients.json";
    const auto stored = [&] { return nlohmann::json::parse(readFile(file)); };
    int published = 0;
    const Cancellable counting = bench.server->clients().sink([&](const auto&) { ++published; });
    published = 0;

    const Date firstUse = bench.queue.now();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bench.call("GET", "/v1/me", "", first).status, 200);
    bench.advance(2);
    const Date secondUse = bench.queue.now();
    bench.call("GET", "/v1/me", "", second);
    EXPECT_FALSE(stored()[0].contains("lastUsed"));
    EXPECT_EQ(published, 0);
    bench.advance(APIServer::kSaveDelay - 2);
    EXPECT_EQ(stored()[0]["lastUsed"], firstUse.secondsSince1970);
    EXPECT_EQ(stored()[1]["lastUsed"], secondUse.secondsSince1970);
    EXPECT_EQ(bench.server->clients().value()[1].lastUsed, secondUse);
    EXPECT_EQ(published, 1);

    // Within the minute nothing changes; errors are no use.
    bench.advance(50);
    bench.call("GET", "/v1/me", "", first);
    bench.advance(11);
    bench.call("GET", "/v1/state/x", "", first);
    bench.advance(APIServer::kSaveDelay);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(bench.server->clients().value()[0].lastUsed, firstUse);
    const Date thirdUse = bench.queue.now();
    bench.call("GET", "/v1/me", "", first);

    // A stamp still waiting is written when the server goes (the application quits).
    bench.server.reset();
    EXPECT_EQ(stored()[0]["lastUsed"], thirdUse.secondsSince1970);
}

TEST(APIServerRegistry, AnUndecodableRegistryIsSetAsideBeforeAnySave) {
    LogCapture log;
    Bench bench;
    const fs::path file = bench.folder.path() / "api-clients.json";
    const std::string damaged = R"([{"id":"A","name":"x","tokenHash":"ab","scopes":["wings"],"created":1}])";
    std::ofstream(file) << damaged;
    bench.makeServer();
    EXPECT_TRUE(bench.server->clients().value().empty());
    EXPECT_FALSE(fs::exists(file));
    const std::string asideName =
        "api-clients.json.unreadable-" + std::to_string(int64_t(bench.queue.now().secondsSince1970));
    EXPECT_EQ(readFile(bench.folder.path() / asideName), damaged);
    const auto logged = log.messages("app");
    ASSERT_EQ(logged.size(), 2u) << testing::PrintToString(logged);
    EXPECT_TRUE(logged[0].starts_with("api-clients.json could not be used (not a list of clients)")) << logged[0];
    EXPECT_EQ(logged[1], "api-clients.json is unreadable; moved it to " + asideName);
}

TEST(APIServerRegistry, AFailedRandomSourceStoresNothing) {
    Bench bench;
    bench.server->start();
    bench.randomWorks = false;
    EXPECT_THROW(bench.allow(R"(["island"])"), std::runtime_error);
    EXPECT_TRUE(bench.server->clients().value().empty());
    EXPECT_FALSE(fs::exists(bench.folder.path() / "api-clients.json"));
}

}  // namespace
