// Commands: how a command line is read, what reaches the framework, and the
// acknowledgements of watch mode.

#include "CapturedOutput.h"
#include "FakeFramework.h"
#include "nowplaying-adapter/adapter/CommandLineSupport.h"
#include "nowplaying-adapter/adapter/NowPlayingAdapter.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct CommandCase {
    const char* text;
    bool ok;
    std::optional<int32_t> command;  // sent to the framework
    std::optional<double> elapsed;  // set on the framework
};

}  // namespace

TEST(Commands, TableOfCommandTexts) {
    const CommandCase cases[] = {
        {"play", true, 0, {}},
        {"pause", true, 1, {}},
        {"toggle", true, 2, {}},
        {"next", true, 4, {}},
        {"previous", true, 5, {}},
        {"shuffle", true, 6, {}},
        {"repeat", true, 7, {}},
        {"like", true, 106, {}},
        {"play x", true, 0, {}},
        {"next\tnow", true, 4, {}},
        {"seek 12.500", true, {}, 12.5},
        {"seek 10 20", true, {}, 10.0},
        {"seek -0", true, {}, 0.0},
        {"seek +3.25", true, {}, 3.25},
        {"seek .5", true, {}, 0.5},
        {"seek 1e2", true, {}, 100.0},
        {"seek\u300030", true, {}, 30.0},  // an ideographic space separates words too
        {"seek -1", false, {}, {}},
        {"seek 1e999", false, {}, {}},
        {"seek x", false, {}, {}},
        {"seek 10abc", false, {}, {}},
        {"seek inf", false, {}, {}},
        {"seek nan", false, {}, {}},
        {"seek 0x10", false, {}, {}},
        {"seek", false, {}, {}},
        {"seek  10", false, {}, {}},  // the second word is empty
        {"PLAY", false, {}, {}},
        {"Next", false, {}, {}},
        {"stop", false, {}, {}},
        {"", false, {}, {}},
        {" play", false, {}, {}},  // not trimmed here: the first word is empty
        {"play\n", false, {}, {}},  // a line end is no separator
    };
    for (const auto& c : cases) {
        FakeFramework framework;
        CapturedOutput output;
        LineWriter writer(output.sink());
        NowPlayingAdapter adapter(framework.functions(), writer);
        EXPECT_EQ(adapter.runCommand(c.text), c.ok) << c.text;
        const auto commands = framework.commands();
        const auto elapsed = framework.elapsedTimes();
        EXPECT_EQ(commands, c.command ? std::vector<int32_t>{*c.command} : std::vector<int32_t>{}) << c.text;
        ASSERT_EQ(elapsed.size(), c.elapsed ? 1u : 0u) << c.text;
        if (c.elapsed) {
            EXPECT_EQ(elapsed[0], *c.elapsed) << c.text;
            EXPECT_FALSE(std::signbit(elapsed[0])) << c.text;
        }
    }
}

TEST(Commands, RefusedOrMissingFunctions) {
    FakeFramework framework;
    CapturedOutput output;
    LineWriter writer(output.sink());
    framework.commandResult = false;
    {
        NowPlayingAdapter adapter(framework.functions(), writer);
        EXPECT_FALSE(adapter.runCommand("next"));
        EXPECT_EQ(framework.commands(), std::vector<int32_t>{4});
    }
    MediaRemoteFunctions missing = framework.functions();
    missing.sendCommand = nullptr;
    missing.setElapsedTime = nullptr;
    NowPlayingAdapter adapter(missing, writer);
    EXPECT_FALSE(adapter.runCommand("play"));
    EXPECT_FALSE(adapter.runCommand("seek 10"));
    EXPECT_TRUE(framework.elapsedTimes().empty());
}

TEST(Commands, TrimsLineEndsAndUnicodeWhiteSpace) {
    struct Case {
        const char* line;
        const char* trimmed;
    } cases[] = {
        {"  next \r\n", "next"},
        {"\u3000toggle\u00a0\u2028", "toggle"},
        {"\tseek 1.5\n", "seek 1.5"},
        {"seek  10", "seek  10"},
        {" \t\r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandLineSupport::trimmed(c.line), c.trimmed) << c.line;
}

TEST(Commands, WatchModeInputPieces) {
    // Each piece: the acknowledgement it gives (none for blank or invalid input).
    struct Case {
        std::string piece;
        std::optional<std::string> command;
        bool ok;
    } cases[] = {
        {"  next \r\n", "next", true}, {"PLAY\n", "PLAY", false},          {" \t \n", std::nullopt, false},
        {"\n", std::nullopt, false},   {"pla\xff\n", std::nullopt, false}, {"seek 12.500\n", "seek 12.500", true},
    };
    for (const auto& c : cases) {
        FakeFramework framework;
        CapturedOutput output;
        LineWriter writer(output.sink());
        {
            NowPlayingAdapter adapter(framework.functions(), writer);
            adapter.handleInputPiece(c.piece);
        }  // waits for the emission the command asked for
        const auto lines = output.objects();
        if (!c.command) {
            EXPECT_TRUE(lines.empty()) << c.piece;
            EXPECT_TRUE(framework.commands().empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 2u) << c.piece;
        EXPECT_EQ(lines[0], (nlohmann::json{{"v", 1}, {"type", "ack"}, {"command", *c.command}, {"ok", c.ok}}));
        EXPECT_EQ(lines[1]["type"], "state");  // after the acknowledgement, never before
    }
}

TEST(Commands, RequestsWithinOneDelayGiveOneEmission) {
    FakeFramework framework;
    CapturedOutput output;
    LineWriter writer(output.sink());
    {
        NowPlayingAdapter adapter(framework.functions(), writer);
        adapter.scheduleEmit(std::chrono::milliseconds(200));
        adapter.scheduleEmit(std::chrono::milliseconds(50));
        adapter.scheduleEmit(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(output.lines().size(), 1u);
}
