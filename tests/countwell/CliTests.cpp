#include "countwell/tallyloom-core/cycle/ChildProcessGroups.h"

#include "CliTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <sys/wait.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace CliTests {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

std::string error_line(const std::string& message) {
    return "{\"schema_version\":1,\"type\":\"error\",\"message\":" + Json(message).dump() + "}\n";
}

class CliTest : public ::testing::Test {
protected:
    std::map<std::string, std::string> env() const { return {{"HOME", home.string()}, {"TZ", "UTC"}}; }

    cwtest::TempDir tmp;
    fs::path home = tmp / "home";
};

TEST_F(CliTest, UsageErrorsPrintOneErrorLineAndExitTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{}, "missing command (snapshot | watch | --version)"},
        {{"snapshot", "--db"}, "--db needs a value"},
        {{"--version", "stray"}, "stray needs a value"},
        {{"snapshot", "--nope", "1"}, "unknown flag --nope"},
        {{"--db", "x.db", "watch"}, "unknown flag x.db"},
        {{"watch"}, "--db <path> is required"},
        {{"snapshot", "--period", "7d"}, "--db <path> is required"},
        {{"--version", "--interval", "soon"}, "bad --interval"},
        {{"--version", "--interval", "-5"}, "bad --interval"},
        {{"--version", "--interval", ""}, "bad --interval"},
        {{"--version", "--interval", "+"}, "bad --interval"},
        {{"--version", "--interval", " 5"}, "bad --interval"},
        {{"--version", "--interval", "18446744073709551616"}, "bad --interval"},
        {{"--version", "--live-minutes", "1.5"}, "bad --live-minutes"},
        {{"--version", "--live-minutes", "9223372036854775808"}, "bad --live-minutes"},
        {{"--version", "--live", "claude, Claude"}, "unknown --live tool Claude"},
        {{"--version", "--live", "codex,  gemini ,x"}, "unknown --live tool gemini"},
        // A bad option fails every command, even when a later one is valid.
        {{"--version", "--interval", "x", "--interval", "5"}, "bad --interval"},
    };
    for (const auto& c : cases) {
        const auto result = cwtest::run_countwell(c.args, env());
        EXPECT_EQ(result.out, error_line(c.message)) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.exit_code, 2) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.err, "");
    }
    EXPECT_FALSE(fs::exists(home)) << "no usage error touches any file";
}

TEST_F(CliTest, VersionAcceptsEveryValidOptionAndTouchesNoFile) {
    const std::vector<std::vector<std::string>> accepted = {
        {"--version"},
        {"--version", "--period", "anything"},
        {"--version", "--interval", "0", "--interval", "+5", "--interval", "00060"},
        {"--version", "--interval", "18446744073709551615"},
        {"--version", "--live-minutes", "-3", "--live-minutes", "-9223372036854775808"},
        {"--version", "--live", " claude , codex ,,", "--live", "", "--live", "claude,claude"},
        {"--version", "--db", (tmp / "never/created.db").string()},
    };
    for (const auto& args : accepted) {
        const auto result = cwtest::run_countwell(args, env());
        EXPECT_EQ(result.exit_code, 0) << ::testing::PrintToString(args);
        ASSERT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
        const Json line = Json::parse(result.out);
        EXPECT_EQ(line.dump(),
                  "{\"schema_version\":1,\"type\":\"version\",\"bridge\":\"0.1.0\",\"tallyloom_core_rev\":" +
                      line["tallyloom_core_rev"].dump() + "}");
        const std::string rev = line["tallyloom_core_rev"];
        EXPECT_EQ(rev.size(), 40u);
        EXPECT_EQ(rev.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(tmp / "never"));
}

TEST_F(CliTest, UnknownCommandOpensTheStoreFirst) {
    const fs::path db = tmp / "deep/folder/usage.db";
    const auto result = cwtest::run_countwell({"Snapshot", "--db", db.string()}, env());
    EXPECT_EQ(result.out, error_line("unknown command Snapshot"));
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_TRUE(fs::exists(db));
}

TEST_F(CliTest, AStoreThatCannotBeOpenedExitsOne) {
    const fs::path notADatabase = tmp / "usage.db";
    cwtest::write_file(notADatabase, std::string(4096, 'x'));
    const auto result = cwtest::run_countwell({"snapshot", "--db", notADatabase.string()}, env());
    EXPECT_EQ(result.exit_code, 1);
    const Json line = Json::parse(result.out);
    EXPECT_EQ(line["type"], "error");
    EXPECT_EQ(std::string(line["message"]).rfind("cannot open archive: ", 0), 0u) << result.out;
}

TEST(CliChildGroups, RegisteredGroupsAreEndedWithTheProcess) {
    // A child in its own process group, as the tools' programs are started.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setpgid(0, 0);
        ::pause();
        ::_exit(0);
    }
    ::setpgid(child, child);
    ASSERT_TRUE(tallyloom::ChildProcessGroups::add(child));
    tallyloom::ChildProcessGroups::end_all_groups();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    tallyloom::ChildProcessGroups::remove(child);
}

TEST_F(CliTest, TerminationEndsTheWatchProcess) {
    cwtest::Program program({"watch", "--db", (tmp / "usage.db").string()}, env());
    ASSERT_TRUE(program.read_line());  // running: the first cycle's line is out
    ::kill(program.pid(), SIGTERM);
    const int status = program.wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace

}  // namespace CliTests
