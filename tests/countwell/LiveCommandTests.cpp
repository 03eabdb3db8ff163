// countwell's detect-cli and --live, run as the program with fake tool
// programs on its PATH and a fake HOME.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>

#include "countwell/tallyloom-core/capture/LiveChild.h"
#include "countwell/tallyloom-core/capture/ReplyReader.h"
#include "tests/TestPaths.h"
#include "tests/countwell/LiveTestSupport.h"

namespace tallyloom {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using testing::TempDir;
using testing::writeScript;

const fs::path kProgram = fs::path(TestPaths::bin()) / "countwell";

class LiveCommandTests : public ::testing::Test {
protected:
    // countwell with `args`, PATH = `path` then the system folders, and every
    // tool data variable pointing into the temporary folder.
    Result<std::unique_ptr<LiveChild>> start(const std::vector<std::string>& args, const std::string& path,
                                             bool input = false) {
        LiveChildCommand command;
        command.input_pipe = input;
        command.program = kProgram;
        command.arguments = args;
        command.path_env = path + ":/usr/bin:/bin";
        const std::string home = (tmp / "home").string();
        command.added_env = {{"HOME", home},
                             {"TZ", "UTC"},
                             {"CLAUDE_CONFIG_DIR", home + "/claude"},
                             {"CODEX_HOME", home + "/codex"},
                             {"ANTIGRAVITY_APP_DATA_DIR", home + "/agy"},
                             {"XDG_DATA_HOME", home + "/share"},
                             {"OPENCODE_DB", home + "/opencode.db"}};
        return LiveChild::start(command);
    }

    // Runs countwell to its end and returns its standard output.
    std::string run(const std::vector<std::string>& args, const std::string& path) {
        auto child = start(args, path);
        if (!child) return "cannot start: " + child.error().message;
        auto output = LiveChildSupport::read_capped((*child)->output_fd(), 1 << 20, LiveChild::Clock::now() + 60s);
        (*child)->wait_until(LiveChild::Clock::now() + 10s);
        return output.bytes;
    }

    TempDir tmp;
    const std::string db = (tmp / "data/usage.db").string();
};

TEST_F(LiveCommandTests, DetectCliPicksTheNewestCodexAndNullForMissingTools) {
    const fs::path old = tmp / "old", fresh = tmp / "new";
    writeScript(old / "codex", "echo 'codex-cli 0.40.0'\n");
    writeScript(fresh / "codex", "echo 'codex-cli 0.46.0'\n");
    writeScript(fresh / "agy", "exit 0\n");
    EXPECT_EQ(run({"detect-cli"}, old.string() + ":" + fresh.string()),
              R"({"schema_version":1,"type":"cli","found":{"claude":null,"codex":)" +
                  Json((fresh / "codex").string()).dump() + R"(,"antigravity":)" +
                  Json((fresh / "agy").string()).dump() + "}}\n");
}

TEST_F(LiveCommandTests, SnapshotReadsThenWaitsAndReportsMissingPrograms) {
    const fs::path bin = tmp / "bin";
    writeScript(bin / "agy",
                "echo 'Fetching usage'\n"
                "echo '{\"status\":\"success\",\"command\":{\"data\":{\"groups\":[{\"name\":\"Pro\","
                "\"buckets\":[{\"window\":\"5h\",\"remaining_fraction\":0.25}]}]}}}'\n");
    const std::vector<std::string> args{"snapshot", "--db", db, "--live", "antigravity, codex", "--live-minutes", "9"};

    const Json first = Json::parse(run(args, bin.string()), nullptr, false);
    ASSERT_TRUE(first.is_object()) << first.dump();
    const Json& firstLive = first["live"];
    ASSERT_EQ(firstLive.size(), 2u) << first.dump();
    EXPECT_EQ(firstLive[0]["status"], "ok") << firstLive.dump();
    EXPECT_EQ(firstLive[0]["readings"], 1);
    const int64_t attempt = firstLive[0]["last_read_ms"].get<int64_t>();
    EXPECT_EQ(firstLive[0]["next_read_ms"], attempt + 540000);
    EXPECT_EQ(firstLive[1].dump(), R"({"tool":"codex","last_read_ms":null,"status":"not_installed"})");

    const Json second = Json::parse(run(args, bin.string()), nullptr, false);
    ASSERT_TRUE(second.is_object()) << second.dump();
    EXPECT_EQ(second["live"][0].dump(), R"({"tool":"antigravity","last_read_ms":)" + std::to_string(attempt) +
                                            R"(,"status":"waiting","next_read_ms":)" +
                                            std::to_string(attempt + 540000) + "}");
    EXPECT_TRUE(fs::is_directory(tmp / "data/live-limits/antigravity"));
}

TEST_F(LiveCommandTests, WatchReadsLivePlanLimitsOnEveryTurn) {
    const fs::path bin = tmp / "bin";
    writeScript(bin / "agy",
                "echo '{\"command\":{\"data\":{\"groups\":[{\"buckets\":"
                "[{\"window\":\"daily\",\"remaining_fraction\":1}]}]}}}'\n");
    auto countwell = start({"watch", "--db", db, "--live", "antigravity", "--interval", "3600"}, bin.string(), true);
    ASSERT_TRUE(countwell.ok()) << countwell.error().message;
    ReplyReader lines((*countwell)->output_fd());
    const auto first = lines.next(LiveChild::Clock::now() + 60s);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ((*first)["live"][0]["status"], "ok") << first->dump();
    ASSERT_TRUE((*countwell)->write_input("refresh\n").ok());
    const auto second = lines.next(LiveChild::Clock::now() + 60s);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ((*second)["live"][0]["status"], "waiting") << second->dump();
    (*countwell)->close_input();
    EXPECT_TRUE((*countwell)->wait_until(LiveChild::Clock::now() + 10s));
}

TEST_F(LiveCommandTests, TerminationEndsTheRunningToolProgram) {
    testing::becomeSubreaper();
    const fs::path bin = tmp / "bin";
    writeScript(bin / "agy",
                "echo $$ > \"$(dirname \"$0\")/pid\"\n"
                "sleep 600 &\n"
                "sleep 600\n");
    auto countwell = start({"snapshot", "--db", db, "--live", "antigravity"}, bin.string());
    ASSERT_TRUE(countwell.ok()) << countwell.error().message;
    const pid_t group = testing::readPid(bin / "pid");
    ASSERT_GT(group, 0);
    ASSERT_EQ(::kill((*countwell)->pid(), SIGTERM), 0);
    EXPECT_TRUE((*countwell)->wait_until(LiveChild::Clock::now() + 10s));
    EXPECT_TRUE(testing::groupIsEmpty(group));
}

}  // namespace
}  // namespace tallyloom
