// The utilities against mock system daemons on a private bus: the battery
// and the accessories from a mock power daemon, the keep-awake hold from a
// mock login manager. Each test starts its own bus and daemon and points the
// process's system bus at it.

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
#include "tests/Services/Utilities/ShownWing.h"
#include "tests/TestComponents.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using Environment = std::map<std::string, std::optional<std::string>>;

// The interpreter the Debian mock package is installed for.
constexpr const char* kPython = "/usr/bin/python3";

// A private bus standing in for the system bus, with one mock daemon on it.
class MockSystemDaemon {
public:
    // `template_`: the mock's template ("upower", "logind"); `parameters`: its JSON parameters.
    MockSystemDaemon(const std::string& template_, const std::string& parameters) {
        bus_ = std::make_unique<TestProcess>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"},
            Environment{});
        if (auto line = bus_->readLine(30s)) address_ = *line;
        if (address_.empty()) return;
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
        daemon_ =
            std::make_unique<TestProcess>(std::vector<std::string>{kPython, "-m", "dbusmock", "--system", "--template",
                                                                   template_, "--parameters", parameters},
                                          environment());
    }
    ~MockSystemDaemon() {
        daemon_.reset();
        bus_.reset();
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

    Environment environment() const { return {{"DBUS_SYSTEM_BUS_ADDRESS", address_}}; }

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
        MockSystemDaemon daemon("upower", R"({"OnBattery": true})");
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
    MockSystemDaemon daemon("upower", R"({"OnBattery": false})");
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

TEST_F(UtilitiesSystemBusTest, KeepAwakeHoldsAnInhibitorLockUntilReleased) {
    REQUIRE_MOCK_DAEMONS();
    MockSystemDaemon daemon("logind", "{}");
    ASSERT_TRUE(daemon.waitForName("org.freedesktop.login1"));
    const std::string list =
        "login = bus.get_object('org.freedesktop.login1', '/org/freedesktop/login1')\n"
        "for what, who, why, mode, uid, pid in login.ListInhibitors(dbus_interface='org.freedesktop.login1.Manager'):\n"
        "    print(what, who, why, mode, sep='|')\n";

    LogindIdleInhibitor inhibitor;
    ASSERT_EQ(inhibitor.hold(false), 0);
    // An idle lock only: a "sleep" one would also block the user's own Suspend.
    EXPECT_EQ(daemon.run(list), "idle|Korvid|Korvid Keep Awake|block\n");

    // Closing our end of the lock is what ends it.
    inhibitor.release();
    std::optional<std::string> after;
    for (int i = 0; i < 100; ++i) {
        after = daemon.run(list);
        if (after && after->empty()) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(after, "");
}

TEST_F(UtilitiesSystemBusTest, SleepAndWakeFromTheLoginManager) {
    REQUIRE_MOCK_DAEMONS();
    MockSystemDaemon daemon("logind", "{}");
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
    MockSystemDaemon daemon("logind", "{}");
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
