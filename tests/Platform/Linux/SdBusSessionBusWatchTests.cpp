// The session bus watch over private bus daemons: which bus it watches (and
// that it stays idle where none is known), the loss reported once from its
// own thread, a stop that reports nothing, and a bus that never answers.

#include "Platform/Linux/SdBusSessionBusWatch.h"

#include "tests/TestComponents.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/SilentBus.h"
#include "tests/Support/TempFolder.h"
#include "tests/nowplaying/TestProcess.h"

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

// A session bus daemon listening on `socket`; killed with the object.
class PrivateBus {
public:
    explicit PrivateBus(const fs::path& socket)
        : daemon_({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                   "--address=unix:path=" + socket.string()},
                  {}) {
        if (daemon_.started()) address_ = daemon_.readLine(60s).value_or("");
    }
    bool running() const { return !address_.empty(); }
    const std::string& address() const { return address_; }
    void kill() { ::kill(daemon_.pid(), SIGKILL); }

private:
    TestProcess daemon_;
    std::string address_;
};

// Sets (or, with none, removes) environment variables, and puts them back.
class EnvironmentChange {
public:
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (const char* old = std::getenv(name.c_str()))
            kept_.emplace_back(name, std::string(old));
        else
            kept_.emplace_back(name, std::nullopt);
        value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    ~EnvironmentChange() {
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
            it->second ? ::setenv(it->first.c_str(), it->second->c_str(), 1) : ::unsetenv(it->first.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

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
