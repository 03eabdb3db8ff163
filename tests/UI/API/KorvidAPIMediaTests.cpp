// The real Korvid program (headless) with its local API on, beside mpv
// playing on a private session bus: the API's media routes and events reach
// the player through the application's now-playing service.

#include "Platform/Crypto.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestComponents.h"
#include "tests/TestPaths.h"
#include "tests/nowplaying/MprisPlayer.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Bounds a hang only; nothing is timed.
constexpr auto kLimit = 60s;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KorvidAPIMedia : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_COMPONENT(MprisPlayer::missing().empty() && TestComponents::findProgram("curl"),
                          "needs the Debian packages that scripts/setup installs; missing:" + MprisPlayer::missing() +
                              (TestComponents::findProgram("curl") ? "" : " curl"));
        player = std::make_unique<MprisPlayer>(home.path());
        ASSERT_TRUE(player->ready()) << player->failure();

        // A returning user with one allowed client: the API is on by default then.
        JsonUserDefaults(home.path() / "config" / "Korvid" / "defaults.json").set("OnboardingCompleted", true);
        fs::create_directories(support);
        const json client{{"id", "7D1B3A52-4C0E-4F7A-9E55-2B8F4C1D6A10"},
                          {"name", "Player test"},
                          {"tokenHash", Crypto::sha256Hex(token)},
                          {"scopes", {"events", "media", "nowplaying"}},
                          {"created", 1767225600.0}};
        std::ofstream(support / "api-clients.json") << json::array({client}).dump();

        MprisPlayer::Environment environment = player->environment();
        environment.merge(
            MprisPlayer::Environment{{"QT_QPA_PLATFORM", "offscreen"},
                                     // Qt's offscreen platform would otherwise open an X connection for GLX.
                                     {"QT_QPA_OFFSCREEN_NO_GLX", "1"},
                                     {"LSAN_OPTIONS", TestPaths::lsanOptions()},
                                     {"HOME", home.path().string()},
                                     {"XDG_CONFIG_HOME", (home.path() / "config").string()},
                                     {"XDG_DATA_HOME", (home.path() / "data").string()},
                                     {"XDG_CACHE_HOME", (home.path() / "cache").string()},
                                     {"XDG_STATE_HOME", (home.path() / "state").string()}});
        korvid = std::make_unique<TestProcess>(std::vector<std::string>{std::string(TestPaths::bin()) + "/Korvid"},
                                               environment);
        ASSERT_TRUE(korvid->started());
        ASSERT_TRUE(eventually([&] {
            return json::parse(readFile(support / "api.json"), nullptr, false).contains("port");
        })) << "Korvid never wrote api.json";
        discovery = json::parse(readFile(support / "api.json"));
        base = "http://127.0.0.1:" + std::to_string(discovery["port"].get<int>());
    }

    struct Answer {
        int status = 0;
        json body;
    };
    Answer call(const std::string& method, const std::string& path, const std::string& body = "") const {
        std::vector<std::string> arguments{"curl", "-s",   "-w", "\n%{http_code}",
                                           "-X",   method, "-H", "Authorization: Bearer " + token};
        if (!body.empty()) arguments.insert(arguments.end(), {"--data", body});
        arguments.push_back(base + path);
        const auto result = runProgram(arguments, {}, 30s);
        if (!result) return {};
        std::string output = result->output;  // the body, a line feed, the status and the line feed runProgram adds
        while (!output.empty() && output.back() == '\n') output.pop_back();
        const auto split = output.rfind('\n');
        if (split == std::string::npos) return {};
        return {std::atoi(output.c_str() + split + 1), json::parse(output.substr(0, split), nullptr, false)};
    }

    // The next event of the stream with that name, its data; none when the stream ends first.
    std::optional<json> nextEvent(TestProcess& stream, const std::string& name) const {
        bool named = false;
        while (const auto line = stream.readLine(kLimit)) {
            if (line->starts_with("event: ")) named = line->substr(7) == name;
            if (named && line->starts_with("data: ")) return json::parse(line->substr(6), nullptr, false);
        }
        return std::nullopt;
    }

    const std::string token = "kor_" + std::string(43, 'T');
    TempFolder home{"korvid-api-media"};
    const fs::path support = home.path() / "data" / "Korvid";
    std::unique_ptr<MprisPlayer> player;
    std::unique_ptr<TestProcess> korvid;
    json discovery;
    std::string base;
};

TEST_F(KorvidAPIMedia, TheRoutesAndTheEventSeeTheRealPlayer) {
    // The version the project declares, in the discovery file and the description.
    EXPECT_EQ(discovery["version"], KORVID_VERSION);
    EXPECT_EQ(call("GET", "/v1").body["version"], KORVID_VERSION);

    Answer playing;
    ASSERT_TRUE(eventually([&] {
        playing = call("GET", "/v1/nowplaying");
        return playing.body.value("playing", false) && playing.body.value("title", "") == MprisPlayer::kTitle;
    })) << "the API never saw mpv play: "
        << playing.body.dump();
    EXPECT_EQ(playing.status, 200);
    EXPECT_EQ(playing.body["app"], "mpv");
    EXPECT_NEAR(playing.body.value("duration", 0.0), 60, 0.5);

    TestProcess stream({"curl", "-sN", "-H", "Authorization: Bearer " + token, base + "/v1/events"}, {});
    ASSERT_TRUE(stream.started());
    ASSERT_TRUE(stream.readLine(kLimit)) << "the event stream did not open";

    const Answer paused = call("POST", "/v1/media", R"({"action":"pause"})");
    EXPECT_EQ(paused.status, 200);
    EXPECT_EQ(paused.body, json({{"ok", true}}));
    EXPECT_TRUE(eventually([&] { return player->status() == "Paused\n"; }, kLimit, 100ms)) << "mpv did not pause";
    const auto changed = nextEvent(stream, "nowplaying.changed");
    ASSERT_TRUE(changed) << "no nowplaying.changed event";
    EXPECT_EQ((*changed)["playing"], false);
    EXPECT_EQ((*changed)["title"], MprisPlayer::kTitle);

    EXPECT_EQ(call("POST", "/v1/media", R"({"action":"play"})").status, 200);
    EXPECT_TRUE(eventually([&] { return player->status() == "Playing\n"; }, kLimit, 100ms)) << "mpv did not play again";
    EXPECT_EQ(call("POST", "/v1/media", R"({"action":"skip","seconds":3601})").body["error"]["code"], "bad_seconds");
}

}  // namespace
