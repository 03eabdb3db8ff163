// The session bus watch over private bus daemons: which bus it watches (and
// that it stays idle where none is known), the loss reported once from its
// own thread, a stop that reports nothing, and a bus that never answers.

#include "Platform/Linux/SdBusSessionBusWatch.h"

#include "tests/Platform/Linux/PrivateSessionBus.h"
#include "tests/TestComponents.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/SilentBus.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the watch said: how often the loss was reported, and from which thread.
struct Losses {
    std::mutex mutex;
    int count = 0;
    std::thread::id thread;

    std::function<void()> handler() {
        return [this] {
            std::lock_guard lock(mutex);
            ++count;
            thread = std::this_thread::get_id();
        };
    }
    int reported() {
        std::lock_guard lock(mutex);
        return count;
    }
};

// Where the session bus is (or is not) named, and whether the watch finds it.
struct BusPlace {
    std::string name;
    bool daemon;  // a daemon listens on <folder>/bus
    bool addressNamed;  // DBUS_SESSION_BUS_ADDRESS names <folder>/bus
    bool runtimeNamed;  // XDG_RUNTIME_DIR is <folder>
    bool watched;
};

const BusPlace kPlaces[] = {
    {"TheAddressOfALiveBus", true, true, false, true},
    {"TheRuntimeFoldersBus", true, false, true, true},
    {"AnAddressNobodyListensOn", false, true, true, false},
    {"ARuntimeFolderWithoutABus", false, false, true, false},
    {"NoAddressAndNoRuntimeFolder", false, false, false, false},
};

class SdBusSessionBusWatchPlaces : public ::testing::TestWithParam<BusPlace> {};

TEST_P(SdBusSessionBusWatchPlaces, WatchesTheNamedBusAndStaysIdleWithoutOne) {
    const BusPlace& place = GetParam();
    TempFolder folder;
    std::optional<PrivateBus> bus;
    if (place.daemon) {
        bus.emplace(folder.path() / "bus");
        REQUIRE_COMPONENT(bus->running(), "no dbus-daemon");
    }
    EnvironmentChange environment;
    environment.set(
        "DBUS_SESSION_BUS_ADDRESS",
        place.addressNamed ? std::optional<std::string>("unix:path=" + (folder / "bus").string()) : std::nullopt);
    environment.set("XDG_RUNTIME_DIR",
                    place.runtimeNamed ? std::optional<std::string>(folder.path().string()) : std::nullopt);
    Losses losses;
    {
        SdBusSessionBusWatch watch(losses.handler());
        EXPECT_EQ(watch.watching(), place.watched);
    }
    EXPECT_EQ(losses.reported(), 0) << "stopping the watch is no loss";
}

INSTANTIATE_TEST_SUITE_P(Cases, SdBusSessionBusWatchPlaces, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<BusPlace>& testCase) { return testCase.param.name; });

TEST(SdBusSessionBusWatch, ReportsTheBusGoingAwayOnceFromItsOwnThread) {
    TempFolder folder;
    PrivateBus bus(folder / "bus");
    REQUIRE_COMPONENT(bus.running(), "no dbus-daemon");
    Losses losses;
    {
        SdBusSessionBusWatch watch(losses.handler(), bus.address());
        ASSERT_TRUE(watch.watching());
        EXPECT_EQ(losses.reported(), 0);
        bus.kill();
        EXPECT_TRUE(eventually([&] { return losses.reported() > 0; })) << "the loss was never reported";
    }
    // The watch's thread has ended: whatever it reported is all it will.
    EXPECT_EQ(losses.reported(), 1);
    EXPECT_NE(losses.thread, std::this_thread::get_id());
}

TEST(SdBusSessionBusWatch, StopsOnDestructionWhileTheBusRunsOn) {
    TempFolder folder;
    PrivateBus bus(folder / "bus");
    REQUIRE_COMPONENT(bus.running(), "no dbus-daemon");
    Losses losses;
    for (int round = 0; round < 3; ++round) {
        SdBusSessionBusWatch watch(losses.handler(), bus.address());
        EXPECT_TRUE(watch.watching());
    }
    EXPECT_EQ(losses.reported(), 0);
    // The bus is still there for a watch made after them.
    SdBusSessionBusWatch watch(losses.handler(), bus.address());
    EXPECT_TRUE(watch.watching());
}

// A bus that takes the connection and never answers it (a hung bus daemon):
// making the watch waits for nothing, stopping it while it still waits closes
// the connection at once, and a watch whose answer time runs out closes it
// and stays idle, reporting no loss.
TEST(SdBusSessionBusWatch, ABusThatNeverAnswersHoldsUpNothing) {
    TempFolder folder;
    SilentBus bus(folder / "bus");
    ASSERT_TRUE(bus.listening());
    Losses losses;
    {
        // Made on a thread of its own, so that making it can wait for the bus
        // only on that thread: the bus lets go of its connections then.
        std::future<std::unique_ptr<SdBusSessionBusWatch>> made = std::async(std::launch::async, [&] {
            return std::make_unique<SdBusSessionBusWatch>(losses.handler(), bus.address(), 3600);
        });
        if (made.wait_for(30s) != std::future_status::ready) {
            ADD_FAILURE() << "making the watch waited for a bus that does not answer";
            bus.close();
            made.wait();
            return;
        }
        const std::unique_ptr<SdBusSessionBusWatch> watch = made.get();
        EXPECT_EQ(bus.openConnections(), 1) << "made while the bus still holds the watch's connection";
    }
    EXPECT_EQ(bus.openConnections(), 0) << "the stopped watch closed its connection";

    SdBusSessionBusWatch watch(losses.handler(), bus.address(), 0.1);
    EXPECT_FALSE(watch.watching());
    EXPECT_EQ(bus.connections(), 2);
    EXPECT_EQ(bus.openConnections(), 0) << "the watch closed its connection when it gave up";
    EXPECT_EQ(losses.reported(), 0);
}

}  // namespace
