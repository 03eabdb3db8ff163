// The host program with the library and the scripted framework, as the
// application runs it: modes, exit statuses and the timing rules of watch mode.

#include "tests/TestPaths.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Environment = std::map<std::string, std::optional<std::string>>;

// Generous bounds: they only limit how long a broken adapter can stall the test.
constexpr auto kLineTimeout = 20s;

const std::string kHost = std::string(TestPaths::bin()) + "/korvid-np-host";
const std::string kLibrary = std::string(TestPaths::lib()) + "/libKorvidNowPlaying.so";

class HostProcess : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("korvid-np-test-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes the scenario (with a call log in the test folder) and returns the
    // environment that selects it.
    Environment scenario(json content) {
        content["log"] = log().string();
        const fs::path path = folder_ / "scenario.json";
        std::ofstream(path) << content.dump();
        return {{"KORVID_MEDIAREMOTE_SCENARIO", path.string()},
                {"KORVID_MEDIAREMOTE_PATH", std::nullopt},
                {"KORVID_NP_MODE", std::nullopt},
                {"KORVID_NP_ARG", std::nullopt}};
    }

    static json playingScenario() {
        return json{
            {"info",
             {{"kMRMediaRemoteNowPlayingInfoTitle", "Tone / One"}, {"kMRMediaRemoteNowPlayingInfoDuration", 30.5}}},
            {"playing", true},
            {"pid", 4242},
            {"client", {{"bundleId", "org.example.player"}}}};
    }

    fs::path log() const { return folder_ / "calls.log"; }
    std::string logText() const {
        std::ifstream in(log());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static std::unique_ptr<TestProcess> start(const Environment& environment) {
        auto child = std::make_unique<TestProcess>(std::vector<std::string>{kHost, kLibrary}, environment);
        EXPECT_TRUE(child->started());
        return child;
    }

    fs::path folder_;
};

json parse(const std::optional<std::string>& line) {
    EXPECT_TRUE(line.has_value());
    return json::parse(line.value_or("{}"));
}

TEST_F(HostProcess, SnapshotModeWritesOneStateLine) {
    // Anything but "watch" and "command", compared exactly, is snapshot mode.
    const std::optional<std::string> modes[] = {std::nullopt, "", "snapshot", "Watch", "COMMAND", "other"};
    for (const auto& mode : modes) {
        Environment environment = scenario(playingScenario());
        environment["KORVID_NP_MODE"] = mode;
        auto result = runProgram({kHost, kLibrary}, environment, kLineTimeout);
        ASSERT_TRUE(result) << mode.value_or("(unset)");
        EXPECT_EQ(result->status, 0);
        ASSERT_EQ(std::count(result->output.begin(), result->output.end(), '\n'), 1) << result->output;
        const json line = json::parse(result->output);
        EXPECT_EQ(line["type"], "state");
        EXPECT_EQ(line["title"], "Tone / One");
        EXPECT_EQ(line["pid"], 4242);
        EXPECT_NE(result->output.find(R"("Tone \/ One")"), std::string::npos);
    }
}

TEST_F(HostProcess, MissingFrameworkIsReportedInEveryMode) {
    for (const char* mode : {"snapshot", "command", "watch"}) {
        Environment environment = scenario(playingScenario());
        environment["KORVID_NP_MODE"] = mode;
        environment["KORVID_NP_ARG"] = "next";
        environment["KORVID_MEDIAREMOTE_PATH"] = (folder_ / "no-such-framework.so").string();
        auto result = runProgram({kHost, kLibrary}, environment, kLineTimeout);
        ASSERT_TRUE(result) << mode;
        EXPECT_EQ(result->status, 2) << mode;
        EXPECT_EQ(result->output, "{\"v\":1,\"type\":\"error\",\"message\":\"MediaRemote unavailable\"}\n") << mode;
    }
}

TEST_F(HostProcess, CommandModeAcknowledgesAndExits) {
    struct Case {
        std::optional<std::string> argument;
        bool frameworkAccepts;
        bool ok;
        std::string logged;
    } cases[] = {
        {"next", true, true, "command 4\n"},
        {"next", false, false, "command 4\n"},
        {"seek 12.500", true, true, "elapsed 12.5\n"},
        {"seek x", true, false, ""},
        {"PLAY", true, false, ""},
        {" play", true, false, ""},  // not trimmed in command mode
        {std::nullopt, true, false, ""},
    };
    for (const auto& c : cases) {
        fs::remove(log());
        json content = playingScenario();
        content["commandResult"] = c.frameworkAccepts;
        Environment environment = scenario(content);
        environment["KORVID_NP_MODE"] = "command";
        environment["KORVID_NP_ARG"] = c.argument;
        auto result = runProgram({kHost, kLibrary}, environment, kLineTimeout);
        const std::string label = c.argument.value_or("(unset)");
        ASSERT_TRUE(result) << label;
        EXPECT_EQ(result->status, c.ok ? 0 : 1) << label;
        EXPECT_EQ(json::parse(result->output),
                  (json{{"v", 1}, {"type", "ack"}, {"command", c.argument.value_or("")}, {"ok", c.ok}}))
            << label;
        EXPECT_EQ(logText(), c.logged) << label;
    }
}

TEST_F(HostProcess, WatchModeEmitsAcknowledgesAndEndsWithItsInput) {
    Environment environment = scenario(playingScenario());
    environment["KORVID_NP_MODE"] = "watch";
    auto host = start(environment);
    EXPECT_EQ(parse(host->readLine(kLineTimeout))["type"], "state");

    // Reads until `acks` acknowledgements and a state line after the last of them.
    std::vector<json> lines;
    auto readThroughState = [&](std::size_t acks) {
        std::size_t seen = 0;
        while (auto line = host->readLine(kLineTimeout)) {
            lines.push_back(json::parse(*line));
            if (lines.back()["type"] == "ack") ++seen;
            if (seen == acks && lines.back()["type"] == "state") return true;
        }
        return false;
    };

    ASSERT_TRUE(host->write("  toggle \n\n   \n"));
    ASSERT_TRUE(readThroughState(1));
    // A 600-byte word is read as two pieces, each acknowledged on its own.
    ASSERT_TRUE(host->write(std::string(600, 'x') + "\n"));
    ASSERT_TRUE(readThroughState(2));
    host->closeInput();
    for (const auto& line : host->readAll(kLineTimeout)) lines.push_back(json::parse(line));
    EXPECT_EQ(host->wait(kLineTimeout), 0);

    std::vector<json> acks;
    for (const auto& line : lines) {
        if (line["type"] == "ack")
            acks.push_back(line);
        else
            EXPECT_EQ(line["title"], "Tone / One");
    }
    // The blank lines gave nothing.
    EXPECT_EQ(acks, (std::vector<json>{
                        {{"v", 1}, {"type", "ack"}, {"command", "toggle"}, {"ok", true}},
                        {{"v", 1}, {"type", "ack"}, {"command", std::string(511, 'x')}, {"ok", false}},
                        {{"v", 1}, {"type", "ack"}, {"command", std::string(89, 'x')}, {"ok", false}},
                    }));
    EXPECT_EQ(logText(), "command 2\n");
}

TEST_F(HostProcess, WatchModeCoalescesNotifications) {
    // A second after registering, the track changes and three change
    // notifications follow at once (well inside the adapter's 50 ms window,
    // however busy the machine): one further line, with the new title.
    json content = playingScenario();
    content["timeline"] = json::array({json{{"afterMs", 1000},
                                            {"set", {{"info", {{"kMRMediaRemoteNowPlayingInfoTitle", "Second"}}}}},
                                            {"post",
                                             {"kMRMediaRemoteNowPlayingInfoDidChangeNotification",
                                              "kMRMediaRemoteNowPlayingApplicationIsPlayingDidChangeNotification",
                                              "kMRMediaRemoteNowPlayingApplicationDidChangeNotification"}},
                                            {"intervalMs", 0}}});
    Environment environment = scenario(content);
    environment["KORVID_NP_MODE"] = "watch";
    auto host = start(environment);
    EXPECT_EQ(parse(host->readLine(kLineTimeout))["title"], "Tone / One");
    EXPECT_EQ(parse(host->readLine(kLineTimeout))["title"], "Second");
    // Nothing else changes, so nothing else is written: the host finishes the
    // emissions under way before it exits at the end of its input, so a
    // second line from the same burst would still show up below.
    host->closeInput();
    EXPECT_TRUE(host->readAll(kLineTimeout).empty());
    EXPECT_EQ(host->wait(kLineTimeout), 0);
}

TEST_F(HostProcess, UnansweredQueryDelaysTheLineAndLeavesItsKeyOut) {
    json content = playingScenario();
    content["silent"] = {"pid"};
    Environment environment = scenario(content);
    environment["KORVID_NP_MODE"] = "watch";
    const auto started = TestProcess::Clock::now();
    auto host = start(environment);
    const json line = parse(host->readLine(kLineTimeout));
    // The line waits out the pid query's 1.5 s (a lower bound: it cannot come sooner).
    EXPECT_GE(TestProcess::Clock::now() - started, 1400ms);
    EXPECT_EQ(line["title"], "Tone / One");
    EXPECT_EQ(line["bundleId"], "org.example.player");
    EXPECT_FALSE(line.contains("pid"));
    host->closeInput();
    EXPECT_EQ(host->wait(kLineTimeout), 0);
}

TEST(LibraryExports, OnlyTheEntryPointIsVisible) {
    void* library = ::dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    EXPECT_NE(::dlsym(library, "korvid_np_main"), nullptr);
    // The adapter's own functions stay inside the library.
    EXPECT_EQ(::dlsym(library, "_ZN17NowPlayingAdapter9emitStateEv"), nullptr);
    EXPECT_EQ(::dlsym(library, "_ZN14ArtworkSupport8identityB5cxx11ESt4spanIKhLm18446744073709551615EE"), nullptr);
    ::dlclose(library);
}

}  // namespace
