// Returning freed memory to the system: when a trim is due (growth of the free
// bytes since the last trim, memory used and freed again, the threshold), the
// thread over a scripted allocator (a trim per bulk free, a stop at once), and
// the real allocator in korvid-freed-memory-helper, built without the
// sanitizers: a bulk free leaves the process's resident memory near what it
// still holds.

#include "Platform/Linux/FreedMemoryReturn.h"

#include "Platform/BoundedProcessRunner.h"
#include "tests/Support/Eventually.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMB = std::size_t(1) << 20;

// Readings of the free bytes in MB, one per wake; where a trim is due, the
// reading after it is the same (the emptied chunks stay counted as free).
struct RuleCase {
    const char* name;
    std::vector<std::size_t> readings;
    std::vector<bool> trims;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class FreedMemoryRuleCases : public ::testing::TestWithParam<RuleCase> {};

TEST_P(FreedMemoryRuleCases, TrimsOnceFreeMemoryGrewByTheThreshold) {
    const RuleCase& c = GetParam();
    FreedMemoryReturn::Rule rule(32 * kMB);
    std::vector<bool> trims;
    for (const std::size_t reading : c.readings) {
        const bool due = rule.due(reading * kMB);
        if (due) rule.trimmed(reading * kMB);
        trims.push_back(due);
    }
    EXPECT_EQ(trims, c.trims);
}

INSTANTIATE_TEST_SUITE_P(
    FreedMemoryReturn, FreedMemoryRuleCases,
    ::testing::Values(
        RuleCase{"LittleFreeNeverTrims", {2, 8, 20, 31, 5, 31}, {false, false, false, false, false, false}},
        RuleCase{"ABulkFreeTrimsOnce", {6, 6, 290, 290, 295, 300}, {false, false, true, false, false, false}},
        RuleCase{"TheThresholdItselfTrims", {31, 32}, {false, true}},
        // 300 MB free after the trim are reused down to 100 MB and freed again.
        RuleCase{"MemoryUsedAndFreedAgainTrimsAgain", {300, 100, 250}, {true, false, true}},
        RuleCase{"ReuseBelowTheThresholdDoesNot", {300, 280, 300, 310}, {true, false, false, false}},
        // Growth counts from the lowest reading since the trim, not from the previous one.
        RuleCase{"FreesInStepsAddUp", {300, 310, 320, 331, 332}, {true, false, false, false, true}},
        RuleCase{"FreesAfterReuseAddUp", {300, 100, 115, 125, 135}, {true, false, false, false, true}}),
    [](const ::testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

// A scripted allocator: the free bytes the test sets, the readings and trims counted.
struct ScriptedAllocator {
    std::atomic<std::size_t> freeBytes{0};
    std::atomic<int> readings{0};
    std::atomic<int> trims{0};

    FreedMemoryReturn::Allocator allocator() {
        return {[this] {
                    ++readings;
                    return freeBytes.load();
                },
                [this] { ++trims; }};
    }
    // Waits until the thread has read `more` times from now.
    bool readAgain(int more) {
        const int target = readings + more;
        return eventually([&] { return readings >= target; });
    }
};

TEST(FreedMemoryReturn, TrimsOnItsThreadOncePerBulkFree) {
    ScriptedAllocator scripted;
    FreedMemoryReturn freedMemory(0.005, 32 * kMB, scripted.allocator());
    ASSERT_TRUE(scripted.readAgain(3));
    EXPECT_EQ(scripted.trims, 0);

    scripted.freeBytes = 300 * kMB;
    ASSERT_TRUE(eventually([&] { return scripted.trims == 1; }));
    ASSERT_TRUE(scripted.readAgain(5));
    EXPECT_EQ(scripted.trims, 1) << "the same free memory was trimmed again";

    // Used again and freed again.
    scripted.freeBytes = 50 * kMB;
    ASSERT_TRUE(scripted.readAgain(2));
    scripted.freeBytes = 300 * kMB;
    EXPECT_TRUE(eventually([&] { return scripted.trims == 2; }));
}

TEST(FreedMemoryReturn, StopsAtOnceWhileItWaitsForItsNextReading) {
    auto scripted = std::make_shared<ScriptedAllocator>();
    auto freedMemory = std::make_shared<FreedMemoryReturn>(3600, 32 * kMB, scripted->allocator());
    std::promise<void> destroyed;
    std::future<void> done = destroyed.get_future();
    // Destroyed on a thread of its own, so that a stop that waits out the hour fails here.
    std::thread([freedMemory = std::move(freedMemory), destroyed = std::move(destroyed)]() mutable {
        freedMemory.reset();
        destroyed.set_value();
    }).detach();
    ASSERT_EQ(done.wait_for(60s), std::future_status::ready) << "the thread was not stopped";
    EXPECT_EQ(scripted->readings, 0);
}

// The helper's figures with these arguments.
std::map<std::string, double> helperFigures(std::vector<std::string> arguments) {
    BoundedProcessRunner::Request request;
    request.executable = std::filesystem::path(TestPaths::bin()) / "korvid-freed-memory-helper";
    request.arguments = std::move(arguments);
    request.timeout = 180;
    const BoundedProcessRunner::Output run = BoundedProcessRunner::runBlocking(request);
    EXPECT_EQ(run.status, 0) << run.stdout;
    std::map<std::string, double> figures;
    std::istringstream lines(run.stdout);
    std::string name;
    double value = 0;
    while (lines >> name) {
        if (name == "log")
            std::getline(lines, name);
        else if (lines >> value)
            figures[name] = value;
    }
    return figures;
}

TEST(FreedMemoryReturn, ResidentMemoryComesBackNearWhatIsHeldAfterABulkFree) {
    // Without it the allocator keeps what was freed: otherwise this fixture shows nothing.
    auto kept = helperFigures({"--wait", "0"});
    ASSERT_GT(kept["held"], 50 * kMB);
    EXPECT_GT(kept["settled"], kept["baseline"] + kept["held"] + 150 * kMB);

    auto returned = helperFigures({"--return", "0.2", "--wait", "60"});
    ASSERT_GT(returned["held"], 50 * kMB);
    EXPECT_LT(returned["settled"], returned["baseline"] + returned["held"] + 48 * kMB)
        << "after the free: " << returned["after-free"] / kMB << " MB";
}

}  // namespace
