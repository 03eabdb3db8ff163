// Keep-awake's logind lock against a system bus that takes the connection
// and never answers it (a hung bus daemon): asking waits for nothing, the
// answer reports the failure at the call's bound or when the bus goes, and
// a newer request or the inhibitor's end stops the wait at once, closing its
// connection. (A login manager that answers: tests/Services/Utilities.)

#include "Platform/Linux/LogindIdleInhibitor.h"

#include "Platform/Fake/VirtualMainQueue.h"
#include "tests/Platform/Linux/PrivateSessionBus.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/SilentBus.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

// Far past every wait of these tests: a call that waited for its bound where
// it should not would show as a test that fails on its waits.
constexpr double kLongBound = 3600;

class LogindIdleInhibitorSilentBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.listening());
        environment.set("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    }

    // Asks `inhibitor` for a hold on a thread of its own, so that a hold()
    // that waited for the bus holds up only that thread: false (the bus
    // closed, which lets it go) when the call did not return in time.
    bool holdReturns(LogindIdleInhibitor& inhibitor, std::optional<int>& answer) {
        std::future<void> asked =
            std::async(std::launch::async, [&] { inhibitor.hold(false, [&answer](int code) { answer = code; }); });
        if (asked.wait_for(30s) == std::future_status::ready) return true;
        bus.close();
        asked.wait();
        return false;
    }
    // The worker's connection is there and held open, unanswered.
    bool waiting(int connections) {
        return eventually([&] { return bus.connections() == connections && bus.openConnections() == 1; });
    }

    TempFolder folder;
    SilentBus bus{folder / "bus"};
    EnvironmentChange environment;
    VirtualMainQueue queue;
};

TEST_F(LogindIdleInhibitorSilentBusTest, AHoldReturnsAtOnceAndFailsAtItsBound) {
    LogindIdleInhibitor inhibitor(queue, 0.2);
    std::optional<int> answer;
    ASSERT_TRUE(holdReturns(inhibitor, answer)) << "hold() waited for a bus that does not answer";
    ASSERT_TRUE(queue.runUntil([&] { return answer.has_value(); }, 60)) << "no answer after the call's bound";
    EXPECT_EQ(answer, -ETIMEDOUT);
    EXPECT_EQ(bus.connections(), 1);
    EXPECT_TRUE(eventually([&] { return bus.openConnections() == 0; })) << "the connection given up stays open";
}

TEST_F(LogindIdleInhibitorSilentBusTest, ABusThatGoesWhileAskedAnswersTheHoldAsFailed) {
    LogindIdleInhibitor inhibitor(queue, kLongBound);
    std::optional<int> answer;
    ASSERT_TRUE(holdReturns(inhibitor, answer)) << "hold() waited for a bus that does not answer";
    ASSERT_TRUE(waiting(1));
    queue.runDue();
    EXPECT_FALSE(answer) << "answered while the bus said nothing";
    bus.close();
    ASSERT_TRUE(queue.runUntil([&] { return answer.has_value(); }, 60)) << "the bus went, and the hold still waits";
    EXPECT_LT(*answer, 0);
}

// A release or a newer hold while a hold waits: the wait ends at once, its
// connection is closed, and the superseded hold's completion never comes.
TEST_F(LogindIdleInhibitorSilentBusTest, ANewerRequestEndsTheWaitForAnOlderOne) {
    LogindIdleInhibitor inhibitor(queue, kLongBound);
    std::optional<int> first;
    ASSERT_TRUE(holdReturns(inhibitor, first)) << "hold() waited for a bus that does not answer";
    ASSERT_TRUE(waiting(1));

    std::optional<int> second;
    inhibitor.hold(false, [&](int code) { second = code; });
    ASSERT_TRUE(waiting(2)) << "the first hold's wait did not end for the second";

    inhibitor.release();
    EXPECT_TRUE(eventually([&] { return bus.openConnections() == 0; })) << "the release left the wait under way";
    EXPECT_EQ(bus.connections(), 2) << "a released hold asks no more";
    queue.runDue();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

// The quit waits for no bus: the inhibitor's end stops the wait under way,
// closes its connection, and the completion never comes.
TEST_F(LogindIdleInhibitorSilentBusTest, TheEndWaitsForNoBus) {
    auto inhibitor = std::make_unique<LogindIdleInhibitor>(queue, kLongBound);
    std::optional<int> answer;
    ASSERT_TRUE(holdReturns(*inhibitor, answer)) << "hold() waited for a bus that does not answer";
    ASSERT_TRUE(waiting(1));
    std::future<void> ended = std::async(std::launch::async, [&] { inhibitor.reset(); });
    if (ended.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "destroying the inhibitor waited for the bus";
        bus.close();
        ended.wait();
        return;
    }
    EXPECT_EQ(bus.openConnections(), 0);
    queue.runDue();
    EXPECT_FALSE(answer);
}

}  // namespace
