// The quit on SIGTERM ends within its bounds whatever holds it: a program
// that wires the quit as the application does (korvid-bounded-quit-helper),
// with short bounds, is held for good in one of Korvid's own saves or in a
// step outside them, and ends on its own with the status of a cut-short quit
// and one line saying which bound it reached, its store's file as it was.

#include "App/TerminationSignals.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestPaths.h"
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
        std::vector<std::string> lineParts;  // the watchdog's line is these, in order, and figures between them
    } cases[] = {
        {"a save that never ends is cut at the ceiling",
         "save",
         "saving",
         "200",
         "3000",
         {"The quit did not finish within the 3000 ms ceiling of SIGTERM, Korvid's own save still under way, in its "
          "step \"store\"; ending now"}},
        {"a step held outside the saves is cut at the limit",
         "hold",
         "holding",
         "1000",
         "60000",
         {"The quit did not finish: it spent ", " ms outside Korvid's own saves, ", " ms after SIGTERM, ",
          "; ending now"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto store = folder / "clipboard.json";
        TempFolder::write(store, R"(["kept"])");
        TestProcess helper(
            {std::string(TestPaths::bin()) + "/korvid-bounded-quit-helper", c.limit, c.ceiling, store.string()}, {});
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
        std::size_t at = 0;
        for (const std::string& part : c.lineParts) {
            const std::size_t found = cuts[0].find(part, at);
            EXPECT_TRUE(found != std::string::npos && (at == 0 ? found == 0 : found > at)) << part << "\n" << cuts[0];
            if (found != std::string::npos) at = found + part.size();
        }
        EXPECT_EQ(at, cuts[0].size()) << cuts[0];
        EXPECT_EQ(TempFolder::read(store), R"(["kept"])");
    }
}

}  // namespace
