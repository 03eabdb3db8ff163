// The utilities against mock system daemons on a private bus: the battery
// and the accessories from a mock power daemon, the keep-awake hold from a
// mock login manager (and a mock screen saver on a private session bus, or a
// session bus that never answers). Each test starts its own buses and
// daemons and points the process's system (and session) bus at them.

#include "Platform/Fake/FakeSessionEvents.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/LogindIdleInhibitor.h"
#include "Platform/Linux/LogindSessionEvents.h"
#include "Platform/Linux/UPowerClient.h"
#include "Platform/Linux/UPowerPowerDevices.h"
#include "Platform/Linux/UPowerPowerSources.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Utilities/AccessoryService.h"
#include "Services/Utilities/BatteryService.h"
#include "Services/Utilities/UtilityTints.h"
#include "Settings/SettingsStore.h"
#include "tests/Platform/Linux/PrivateSessionBus.h"
#include "tests/Services/Utilities/ShownWing.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/SilentBus.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestComponents.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using Environment = std::map<std::string, std::optional<std::string>>;

// The interpreter the Debian mock package is installed for.
constexpr const char* kPython = "/usr/bin/python3";

// A private bus standing in for the system (or the session) bus, with one
// mock daemon on it; the process's address of that bus points at it while
// the object lives.
class MockDaemon {
public:
    enum class Bus { system, session };

    // `mock`: dbusmock's arguments after the bus's: a template and its
    // parameters, or the name, path and interface of a bare mock object.
    MockDaemon(Bus which, std::vector<std::string> mock)
        : variable_(which == Bus::system ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS") {
        bus_ = std::make_unique<TestProcess>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"},
            Environment{});
        if (auto line = bus_->readLine(30s)) address_ = *line;
        if (address_.empty()) return;
        change_.set(variable_, address_);
        std::vector<std::string> command{kPython, "-m", "dbusmock", which == Bus::system ? "--system" : "--session"};
        command.insert(command.end(), mock.begin(), mock.end());
        daemon_ = std::make_unique<TestProcess>(command, environment());
    }
    // `template_`: the mock's template ("upower", "logind"); `parameters`: its JSON parameters.
    MockDaemon(const std::string& template_, const std::string& parameters)
        : MockDaemon(Bus::system, {"--template", template_, "--parameters", parameters}) {}
    ~MockDaemon() {
        daemon_.reset();
        bus_.reset();
    }

    Environment environment() const { return {{variable_, address_}}; }

    // Waits until `name` is owned on the bus.
    bool waitForName(const std::string& name) {
        for (int i = 0; i < 150 && !address_.empty(); ++i) {
            if (python("import dbus, sys\n"
                       "bus = dbus.bus.BusConnection(sys.argv[1])\n"
                       "sys.exit(0 if bus.name_has_owner(sys.argv[2]) else 1)\n",
                       {name}))
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // Runs a Python script with the bus as `bus` (argv[1] is the address, then `arguments`).
    std::optional<std::string> run(const std::string& script, std::vector<std::string> arguments = {}) {
        std::vector<std::string> command{
            kPython, "-c", "import dbus, sys\nbus = dbus.bus.BusConnection(sys.argv[1])\n" + script, address_};
        command.insert(command.end(), arguments.begin(), arguments.end());
        auto result = runProgram(command, environment(), 30s);
        if (!result || result->status != 0) return std::nullopt;
        return result->output;
    }

private:
    bool python(const std::string& script, std::vector<std::string> arguments) {
        std::vector<std::string> command{kPython, "-c", script, address_};
        command.insert(command.end(), arguments.begin(), arguments.end());
        auto result = runProgram(command, environment(), 30s);
        return result && result->status == 0;
    }

    std::string variable_;
    EnvironmentChange change_;
    std::unique_ptr<TestProcess> bus_;
    std::unique_ptr<TestProcess> daemon_;
    std::string address_;
};

#define REQUIRE_MOCK_DAEMONS()                                                                       \
    REQUIRE_COMPONENT(TestComponents::findProgram("dbus-daemon") &&                                  \
                          fs::exists("/usr/lib/python3/dist-packages/dbusmock/templates/upower.py"), \
                      "needs dbus-daemon and python3-dbusmock (scripts/setup installs them)")

class UtilitiesSystemBusTest : public ::testing::Test {
protected:
    ~UtilitiesSystemBusTest() override { fs::remove_all(support); }

    fs::path support = fs::temp_directory_path() / ("utilities-bus-" + std::to_string(::getpid()));
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    LiveActivityCenter center{queue};
};

constexpr const char* kUPower = "org.freedesktop.UPower";

TEST_F(UtilitiesSystemBusTest, BatteryAlertsFromThePowerDaemon) {
    REQUIRE_MOCK_DAEMONS();
    const struct {
        const char* name;
        const char* addBattery;  // Python, with the daemon's object as `upower`
        ShownWing alert;
    } batteries[] = {
        {"with energy figures",
         "upower.AddDischargingBattery('mock_BAT', 'Mock Battery', 15.0, 1200,\n"
         "    dbus_interface='org.freedesktop.DBus.Mock')\n",
         {"battery.25percent", "15%", UtilityTints::orange, 80, 8}},
        // Some firmware gives UPower no energy figures: it then reports only its percentage.
        {"with a percentage only",
         "upower.AddObject('/org/freedesktop/UPower/devices/battery_BAT0', 'org.freedesktop.UPower.Device', {\n"
         "    'Type': dbus.UInt32(2), 'PowerSupply': True, 'IsPresent': True, 'State': dbus.UInt32(2),\n"
         "    'Percentage': 9.0, 'Energy': 0.0, 'EnergyFull': 0.0}, [], dbus_interface='org.freedesktop.DBus.Mock')\n",
         {"battery.0percent", "9%", UtilityTints::red, 100, 8}},
    };
    for (const auto& battery : batteries) {
        SCOPED_TRACE(battery.name);
        MockDaemon daemon("upower", R"({"OnBattery": true})");
        ASSERT_TRUE(daemon.waitForName(kUPower));
        ASSERT_TRUE(daemon.run("upower = bus.get_object('org.freedesktop.UPower', '/org/freedesktop/UPower')\n" +
                               std::string(battery.addBattery)));
        ASSERT_TRUE(UPowerClient::isRunning());

        FakeSoundPlayer sounds;
        UPowerPowerSources sources(queue);
        BatteryService service(settings, center, sounds, sources);
        service.start();
        ASSERT_TRUE(queue.runUntil([&] { return service.reading.value().has_value(); }, 20.0));
        EXPECT_EQ(ShownWing::of(center, BatteryService::kWingID, queue.now()), battery.alert);

        // Plugged in: the daemon announces it and the service reads again.
        ASSERT_TRUE(
            daemon.run("upower = bus.get_object('org.freedesktop.UPower', '/org/freedesktop/UPower')\n"
                       "upower.Set('org.freedesktop.UPower', 'OnBattery', False,\n"
                       "    dbus_interface='org.freedesktop.DBus.Properties')\n"));
        ASSERT_TRUE(queue.runUntil([&] { return service.reading.value() && service.reading.value()->onAC; }, 20.0));
        const auto wing = ShownWing::of(center, BatteryService::kWingID, queue.now());
        ASSERT_TRUE(wing);
        EXPECT_EQ(wing->symbol, "bolt.fill");
        EXPECT_EQ(wing->text, battery.alert.text);
        center.end(BatteryService::kWingID);
    }
}

TEST_F(UtilitiesSystemBusTest, AnAccessoryTheDaemonAddsIsAnnounced) {
    REQUIRE_MOCK_DAEMONS();
    MockDaemon daemon("upower", R"({"OnBattery": false})");
    ASSERT_TRUE(daemon.waitForName(kUPower));

    FakeSessionEvents session;
    UPowerPowerDevices devices(queue);
    AccessoryService service(queue, settings, center, devices, session);
    int changes = 0;
    Cancellable counting = devices.devicesChanged().sink([&](const auto&) { ++changes; });
    service.start();
    queue.advance(3.1);  // the first read, with no accessory yet
    EXPECT_EQ(center.activity(AccessoryService::kWingID), nullptr);

    // Headphones (type 17) at 80 %, connected now.
    ASSERT_TRUE(
        daemon.run("upower = bus.get_object('org.freedesktop.UPower', '/org/freedesktop/UPower')\n"
                   "path = '/org/freedesktop/UPower/devices/headset_dev_AA_BB_CC_DD_EE_FF'\n"
                   "upower.AddObject(path, 'org.freedesktop.UPower.Device', {\n"
                   "    'Type': dbus.UInt32(17), 'PowerSupply': False, 'Percentage': 80.0, 'IsPresent': True,\n"
                   "    'Model': 'Mock Headphones', 'Serial': 'AA:BB:CC:DD:EE:FF',\n"
                   "    'NativePath': '/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF', 'State': dbus.UInt32(0),\n"
                   "    'Energy': 0.0, 'EnergyFull': 0.0}, [], dbus_interface='org.freedesktop.DBus.Mock')\n"
                   "upower.EmitSignal('org.freedesktop.UPower', 'DeviceAdded', 'o', [dbus.ObjectPath(path)],\n"
                   "    dbus_interface='org.freedesktop.DBus.Mock')\n"));
    ASSERT_TRUE(queue.runUntil([&] { return changes > 0; }, 20.0)) << "the daemon's DeviceAdded never arrived";
    queue.advance(2.0);  // devices are read 2 s after the change
    EXPECT_EQ(ShownWing::of(center, AccessoryService::kWingID, queue.now()),
              (ShownWing{"headphones", "80%", UtilityTints::green, 80, 6}));
}

// The login manager's inhibitor locks, one "what|who|why|mode" line each.
std::optional<std::string> inhibitorLocks(MockDaemon& login) {
    return login.run(
        "login = bus.get_object('org.freedesktop.login1', '/org/freedesktop/login1')\n"
        "for what, who, why, mode, uid, pid in login.ListInhibitors(dbus_interface='org.freedesktop.login1.Manager'):\n"
        "    print(what, who, why, mode, sep='|')\n");
}

// Whether the login manager comes to list `locks` (it sees a closed lock
// only a moment after).
bool listsLocks(MockDaemon& login, const std::string& locks) {
    return eventually([&] { return inhibitorLocks(login) == locks; }, 60s, 100ms);
}

constexpr const char* kKorvidLock = "idle|Korvid|Korvid Keep Awake|block\n";

// Asks for a hold and runs the queue until it is answered: the answer, or
// none when none came in time.
std::optional<int> holdAnswer(VirtualMainQueue& queue, LogindIdleInhibitor& inhibitor, bool display) {
    std::optional<int> answer;
    inhibitor.hold(display, [&answer](int code) { answer = code; });
    queue.runUntil([&] { return answer.has_value(); }, 60);
    return answer;
}

TEST_F(UtilitiesSystemBusTest, KeepAwakeHoldsAnInhibitorLockUntilReleased) {
    REQUIRE_MOCK_DAEMONS();
    MockDaemon login("logind", "{}");
    ASSERT_TRUE(login.waitForName("org.freedesktop.login1"));

    auto inhibitor = std::make_unique<LogindIdleInhibitor>(queue);
    ASSERT_EQ(holdAnswer(queue, *inhibitor, false), 0);
    // An idle lock only: a "sleep" one would also block the user's own Suspend.
    EXPECT_EQ(inhibitorLocks(login), kKorvidLock);

    // Closing our end of the lock is what ends it.
    inhibitor->release();
    EXPECT_TRUE(listsLocks(login, ""));

    // A hold released before its answer leaves nothing held: the next
    // hold's lock is the only one.
    std::optional<int> released;
    inhibitor->hold(false, [&](int code) { released = code; });
    inhibitor->release();
    ASSERT_EQ(holdAnswer(queue, *inhibitor, false), 0);
    EXPECT_TRUE(listsLocks(login, kKorvidLock));
    EXPECT_FALSE(released) << "the released hold was answered";

    // The inhibitor's end (the quit) ends the lock too.
    inhibitor.reset();
    EXPECT_TRUE(listsLocks(login, ""));
}

// The display kind also asks the session's screen saver not to blank, and
// gives its cookie back at the release.
TEST_F(UtilitiesSystemBusTest, KeepAwakeForTheDisplayInhibitsTheScreenSaver) {
    REQUIRE_MOCK_DAEMONS();
    MockDaemon login("logind", "{}");
    MockDaemon saver(MockDaemon::Bus::session,
                     {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"});
    ASSERT_TRUE(login.waitForName("org.freedesktop.login1"));
    ASSERT_TRUE(saver.waitForName("org.freedesktop.ScreenSaver"));
    const std::string object =
        "saver = bus.get_object('org.freedesktop.ScreenSaver', '/org/freedesktop/ScreenSaver')\n";
    ASSERT_TRUE(
        saver.run(object +
                  "saver.AddMethod('', 'Inhibit', 'ss', 'u', 'ret = dbus.UInt32(7)',\n"
                  "    dbus_interface='org.freedesktop.DBus.Mock')\n"
                  "saver.AddMethod('', 'UnInhibit', 'u', '', '', dbus_interface='org.freedesktop.DBus.Mock')\n"));
    const auto calls = [&] {
        return saver.run(object +
                         "for stamp, method, args in saver.GetCalls(dbus_interface='org.freedesktop.DBus.Mock'):\n"
                         "    print(method, *args, sep='|')\n");
    };

    LogindIdleInhibitor inhibitor(queue);
    ASSERT_EQ(holdAnswer(queue, inhibitor, true), 0);
    EXPECT_EQ(inhibitorLocks(login), kKorvidLock);
    EXPECT_TRUE(eventually([&] { return calls() == "Inhibit|Korvid|Korvid Keep Awake\n"; }, 60s, 100ms));

    inhibitor.release();
    EXPECT_TRUE(eventually([&] { return calls() == "Inhibit|Korvid|Korvid Keep Awake\nUnInhibit|7\n"; }, 60s, 100ms));
    EXPECT_TRUE(listsLocks(login, ""));
}

// A session bus that takes the connection and never answers (a hung bus
// daemon) holds up neither the hold's answer, which comes once logind's lock
// is taken, nor the inhibitor's end.
TEST_F(UtilitiesSystemBusTest, KeepAwakeForTheDisplayWaitsForNoSilentScreenSaver) {
    REQUIRE_MOCK_DAEMONS();
    MockDaemon login("logind", "{}");
    ASSERT_TRUE(login.waitForName("org.freedesktop.login1"));
    TempFolder folder;
    SilentBus session(folder / "bus");
    ASSERT_TRUE(session.listening());
    EnvironmentChange environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", session.address());

    // Calls that may wait far longer than the test waits for anything.
    auto inhibitor = std::make_unique<LogindIdleInhibitor>(queue, 3600);
    ASSERT_EQ(holdAnswer(queue, *inhibitor, true), 0) << "the answer waited for the screen saver";
    EXPECT_EQ(inhibitorLocks(login), kKorvidLock);
    ASSERT_TRUE(eventually([&] { return session.openConnections() == 1; })) << "the screen saver was not asked";

    std::future<void> ended = std::async(std::launch::async, [&] { inhibitor.reset(); });
    if (ended.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "destroying the inhibitor waited for the session bus";
        session.close();
        ended.wait();
        return;
    }
    EXPECT_EQ(session.openConnections(), 0);
    EXPECT_TRUE(listsLocks(login, ""));
}

TEST_F(UtilitiesSystemBusTest, SleepAndWakeFromTheLoginManager) {
    REQUIRE_MOCK_DAEMONS();
    MockDaemon daemon("logind", "{}");
    ASSERT_TRUE(daemon.waitForName("org.freedesktop.login1"));

    LogindSessionEvents events(queue);
    std::vector<bool> seen;
    Cancellable watching = events.sleepChanges().sink([&](bool sleeping) { seen.push_back(sleeping); });
    ASSERT_TRUE(events.isListening());
    ASSERT_TRUE(
        daemon.run("login = bus.get_object('org.freedesktop.login1', '/org/freedesktop/login1')\n"
                   "for sleeping in (True, False):\n"
                   "    login.EmitSignal('org.freedesktop.login1.Manager', 'PrepareForSleep', 'b', [sleeping],\n"
                   "        dbus_interface='org.freedesktop.DBus.Mock')\n"));
    ASSERT_TRUE(queue.runUntil([&] { return seen.size() == 2; }, 20.0));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(UtilitiesSystemBusTest, LockAndUnlockOfOwnSessionFromTheLoginManager) {
    REQUIRE_MOCK_DAEMONS();
    MockDaemon daemon("logind", "{}");
    ASSERT_TRUE(daemon.waitForName("org.freedesktop.login1"));
    ASSERT_TRUE(
        daemon.run("login = bus.get_object('org.freedesktop.login1', '/org/freedesktop/login1')\n"
                   "login.AddSession('c7', 'seat0', 1000, 'user', True,\n"
                   "    dbus_interface='org.freedesktop.DBus.Mock')\n"));
    // Outside a logind session (as here) the environment names it.
    ::setenv("XDG_SESSION_ID", "c7", 1);
    LogindSessionEvents events(queue);
    ::unsetenv("XDG_SESSION_ID");
    std::vector<bool> seen;
    Cancellable watching = events.lockChanges().sink([&](bool locked) { seen.push_back(locked); });
    ASSERT_TRUE(events.isListening());
    // Another session's lock comes first and is not ours; signals keep their order.
    ASSERT_TRUE(
        daemon.run("login = bus.get_object('org.freedesktop.login1', '/org/freedesktop/login1')\n"
                   "login.AddSession('c8', 'seat0', 1001, 'other', True, dbus_interface='org.freedesktop.DBus.Mock')\n"
                   "bus.get_object('org.freedesktop.login1', '/org/freedesktop/login1/session/c8').EmitSignal(\n"
                   "    'org.freedesktop.login1.Session', 'Lock', '', [], dbus_interface='org.freedesktop.DBus.Mock')\n"
                   "session = bus.get_object('org.freedesktop.login1', '/org/freedesktop/login1/session/c7')\n"
                   "for member in ('Lock', 'Unlock'):\n"
                   "    session.EmitSignal('org.freedesktop.login1.Session', member, '', [],\n"
                   "        dbus_interface='org.freedesktop.DBus.Mock')\n"
                   "session.EmitSignal('org.freedesktop.DBus.Properties', 'PropertiesChanged', 'sa{sv}as',\n"
                   "    ['org.freedesktop.login1.Session', {'LockedHint': dbus.Boolean(True, variant_level=1)},\n"
                   "     dbus.Array([], signature='s')],\n"
                   "    dbus_interface='org.freedesktop.DBus.Mock')\n"));
    ASSERT_TRUE(queue.runUntil([&] { return seen.size() >= 3; }, 20.0));
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

}  // namespace
