// The quit on SIGTERM ends within its bounds whatever holds it: a program
// that wires the quit as the application does (korvid-bounded-quit-helper),
// with short bounds, is held for good in one of Korvid's own saves or in a
// step outside them, and ends on its own with the status of a cut-short quit
// and one line saying which bound it reached, its store's file as it was.

#include "App/TerminationSignals.h"
#include "tests/Support/TempFolder.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// How long a helper that does not end is waited for: far beyond its bounds.
constexpr auto kEndLimit = 60s;

TEST(TerminationSignalsTest, AQuitHeldForGoodEndsAtTheBoundItReached) {
    const struct {
        const char* name;
        const char* command;
        const char* answer;
        const char* limit;  // ms
        const char* ceiling;  // ms
        std::string lineStart, lineEnd;
    } cases[] = {
        {"a save that never ends is cut at the ceiling", "save", "saving", "200", "3000",
         "The quit did not finish within the 3000 ms ceiling of SIGTERM, Korvid's own save still under way",
         ", in its step \"store\"; ending now"},
        {"a step held outside the saves is cut at the limit", "hold", "holding", "1000", "60000",
         "The quit did not finish: it spent ", " after SIGTERM, in its step \"held\"; ending now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto store = folder / "clipboard.json";
        TempFolder::write(store, R"(["kept"])");
        TestProcess helper(
            {std::string(KORVID_BIN_DIR) + "/korvid-bounded-quit-helper", c.limit, c.ceiling, store.string()}, {});
        ASSERT_TRUE(helper.started());
        ASSERT_EQ(helper.readLine(kEndLimit), "ready");
        ASSERT_TRUE(helper.write(std::string(c.command) + "\n"));
        ASSERT_EQ(helper.readLine(kEndLimit), c.answer);

        ASSERT_EQ(::kill(helper.pid(), SIGTERM), 0);
        std::vector<std::string> cuts;
        for (const std::string& line : helper.readAll(kEndLimit))
            if (const auto at = line.find("The quit did not finish"); at != std::string::npos)
                cuts.push_back(line.substr(at));
        EXPECT_EQ(helper.wait(kEndLimit), TerminationSignals::cutShortStatus(SIGTERM)) << "the helper did not end";
        ASSERT_EQ(cuts.size(), 1u);
        EXPECT_TRUE(cuts[0].starts_with(c.lineStart)) << cuts[0];
        EXPECT_TRUE(cuts[0].ends_with(c.lineEnd)) << cuts[0];
        EXPECT_EQ(TempFolder::read(store), R"(["kept"])");
    }
}

}  // namespace
