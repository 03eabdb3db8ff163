// A quit ends within its bounds whatever holds it: a program that wires the
// quit as the application does (korvid-bounded-quit-helper), with short
// bounds, is held for good in one of Korvid's own saves or in a step outside
// them, and ends on its own with the status of a cut-short quit and one line
// saying which bound it reached after what, its store's file as it was.

#include "App/TerminationSignals.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestPaths.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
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

// The lines of `helper`'s output that say the quit was cut short, from those words on.
std::vector<std::string> cutLines(TestProcess& helper) {
    std::vector<std::string> cuts;
    for (const std::string& line : helper.readAll(kEndLimit))
        if (const auto at = line.find("The quit did not finish"); at != std::string::npos)
            cuts.push_back(line.substr(at));
    return cuts;
}

// A quit begun otherwise than by a signal is bounded as one begun by SIGTERM:
// held for good outside Korvid's own saves, it is cut at the limit, counted
// from the moment it began, with a line that names what began it and a
// status other than 0.
TEST(TerminationSignalsTest, AQuitHeldForGoodIsEndedHoweverItBegan) {
    const struct {
        const char* command;
        const char* cause;  // as the watchdog's line names it
    } cases[] = {
        {"tray", "the tray's Quit"},
        {"x", "the loss of the X server"},
        {"bus", "the loss of the session bus"},
        {"exit", "an exit() call"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        TempFolder folder;
        const auto store = folder / "clipboard.json";
        TempFolder::write(store, R"(["kept"])");
        TestProcess helper(
            {std::string(TestPaths::bin()) + "/korvid-bounded-quit-helper", "1000", "60000", store.string()}, {});
        ASSERT_TRUE(helper.started());
        ASSERT_EQ(helper.readLine(kEndLimit), "ready");
        ASSERT_TRUE(helper.write("hold\n"));
        ASSERT_EQ(helper.readLine(kEndLimit), "holding");

        ASSERT_TRUE(helper.write(std::string(c.command) + "\n"));
        const std::vector<std::string> cuts = cutLines(helper);
        const std::optional<int> status = helper.wait(kEndLimit);
        ASSERT_TRUE(status) << "the helper did not end";
        EXPECT_NE(*status, 0);
        ASSERT_EQ(cuts.size(), 1u);
        const std::string after = std::string(" ms after ") + c.cause + ", in its step \"held\"; ending now";
        EXPECT_TRUE(cuts[0].starts_with("The quit did not finish: it spent ")) << cuts[0];
        EXPECT_TRUE(cuts[0].ends_with(after)) << cuts[0];
        EXPECT_EQ(TempFolder::read(store), R"(["kept"])");
    }
}

}  // namespace
