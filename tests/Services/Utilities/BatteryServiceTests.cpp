// The battery service over a fake power-supply folder and a scripted source:
// readings, alert wings, the critical sound and the settings that gate them.

#include "Platform/Fake/FakePowerSources.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/SysfsPowerSources.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Utilities/BatteryService.h"
#include "Services/Utilities/UtilityTints.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Utilities/ShownWing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

// Records what the island showed at the moment each sound was played.
class OrderedSounds final : public SoundPlayer {
public:
    explicit OrderedSounds(const LiveActivityCenter& center) : center_(center) {}
    void play(std::string_view name) override {
        played.emplace_back(name);
        wingShownWhenPlayed = center_.activity(BatteryService::kWingID) != nullptr;
    }
    std::vector<std::string> played;
    bool wingShownWhenPlayed = false;

private:
    const LiveActivityCenter& center_;
};

class BatteryServiceTest : public ::testing::Test {
protected:
    BatteryServiceTest() {
        fs::create_directories(root / "class/power_supply/AC");
        fs::create_directories(root / "class/power_supply/BAT0");
        write("AC/type", "Mains\n");
        write("BAT0/type", "Battery\n");
        write("BAT0/energy_full", "100000\n");
        setBattery(80, false);
    }
    ~BatteryServiceTest() override {
        fs::remove_all(root);
        fs::remove_all(support);
    }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(root / "class/power_supply" / name) << text;
    }
    void setBattery(int percent, bool onAC) {
        write("BAT0/energy_now", std::to_string(percent * 1000) + "\n");
        write("BAT0/status", onAC ? "Charging\n" : "Discharging\n");
        write("AC/online", onAC ? "1\n" : "0\n");
    }
    // A change of the power supplies: new files, then the refresh a change causes.
    void change(int percent, bool onAC) {
        setBattery(percent, onAC);
        service.refresh();
    }

    std::optional<ShownWing> wing() const {
        if (auto activity = center.activity(BatteryService::kWingID)) {
            EXPECT_EQ(activity->wingWidth, 52);
            EXPECT_FALSE(activity->sectionID);
        }
        return ShownWing::of(center, BatteryService::kWingID, queue.now());
    }

    fs::path root = fs::temp_directory_path() / ("battery-sysfs-" + std::to_string(::getpid()));
    fs::path support = fs::temp_directory_path() / ("battery-support-" + std::to_string(::getpid()));
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    LiveActivityCenter center{queue};
    OrderedSounds sounds{center};
    SysfsPowerSources sources{root, queue};
    BatteryService service{settings, center, sounds, sources};
};

TEST_F(BatteryServiceTest, AlertsFromTheKernelsPowerSupplies) {
    service.refresh();
    EXPECT_EQ(service.reading.value(), (BatteryReading{80, false, false}));
    EXPECT_EQ(wing(), std::nullopt);

    change(22, false);
    change(21, false);
    EXPECT_EQ(wing(), std::nullopt);
    change(20, false);
    EXPECT_EQ(wing(), (ShownWing{"battery.25percent", "20%", UtilityTints::orange, 80, 8}));
    EXPECT_TRUE(sounds.played.empty());

    queue.advance(8.5);
    EXPECT_EQ(wing(), std::nullopt) << "the low wing goes after 8 s";

    change(10, false);
    EXPECT_EQ(wing(), (ShownWing{"battery.0percent", "10%", UtilityTints::red, 100, 8}));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"Funk"});
    EXPECT_FALSE(sounds.wingShownWhenPlayed) << "the sound plays before the wing is posted";

    change(10, true);
    EXPECT_EQ(wing(), (ShownWing{"bolt.fill", "10%", UtilityTints::green, 80, 4}));
    EXPECT_EQ(service.reading.value(), (BatteryReading{10, true, true}));

    change(15, false);
    EXPECT_EQ(wing(), (ShownWing{"battery.25percent", "15%", UtilityTints::orange, 80, 8}));

    // 57 of 113 is 50.44 %.
    write("BAT0/energy_now", "57000\n");
    write("BAT0/energy_full", "113000\n");
    service.refresh();
    EXPECT_EQ(service.reading.value()->percent, 50);
}

TEST_F(BatteryServiceTest, FullAfterChargingAndTheSettingsThatGateWings) {
    settings.batteryChargingActivity.set(false);
    change(90, false);
    change(90, true);
    EXPECT_EQ(wing(), std::nullopt) << "plugged in is gated by the charging setting";
    settings.batteryChargingActivity.set(true);
    change(100, true);
    EXPECT_EQ(wing(), (ShownWing{"battery.100percent.bolt", "Full", UtilityTints::green, 20, 4}));

    // With alerts off the tracker still fires: no low wing follows when they are
    // turned on again, until the machine was on power and unplugged again.
    settings.batteryAlerts.set(false);
    queue.advance(5);
    change(15, false);
    EXPECT_EQ(wing(), std::nullopt);
    settings.batteryAlerts.set(true);
    change(14, false);
    EXPECT_EQ(wing(), std::nullopt);
    change(14, true);
    queue.advance(5);
    change(13, false);
    EXPECT_EQ(wing()->text, "13%");
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(BatteryServiceTest, LowThresholdSettingSetsBothThresholds) {
    settings.batteryLowThreshold.set(5);
    change(6, false);
    change(5, false);
    EXPECT_EQ(wing()->symbol, "battery.0percent");
    EXPECT_EQ(service.tracker().criticalThreshold, 5);
    settings.batteryLowThreshold.set(50);
    service.refresh();
    EXPECT_EQ(service.tracker().lowThreshold, 50);
    EXPECT_EQ(service.tracker().criticalThreshold, 10);
}

TEST_F(BatteryServiceTest, NoBatteryLeavesTheReadingAbsentAndTheTrackerAlone) {
    change(8, false);
    ASSERT_TRUE(service.tracker().firedCritical);
    const auto tracker = service.tracker();
    fs::remove_all(root / "class/power_supply/BAT0");
    int announced = 0;
    auto subscription = service.reading.publisher().sink([&](const auto&) { ++announced; });
    service.refresh();
    EXPECT_EQ(service.reading.value(), std::nullopt);
    EXPECT_EQ(announced, 2) << "the current value, then the absent reading";
    EXPECT_EQ(service.tracker(), tracker);
}

TEST(BatteryServiceStartTest, OneRefreshPerChangeAndRetriesAFailedWatch) {
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    const auto support = fs::temp_directory_path() / ("battery-start-" + std::to_string(::getpid()));
    SettingsStore settings{defaults, support};
    LiveActivityCenter center{queue};
    FakeSoundPlayer sounds;
    FakePowerSources sources;
    BatteryService service{settings, center, sounds, sources};

    sources.watchSucceeds = false;
    service.start();
    EXPECT_EQ(sources.reads, 1) << "a first reading even when changes cannot be watched";
    sources.announceChange();
    EXPECT_EQ(sources.reads, 1);

    sources.watchSucceeds = true;
    service.start();
    service.start();
    EXPECT_EQ(sources.watchCalls, 2);
    EXPECT_EQ(sources.reads, 2);
    sources.reading = BatteryReading{30, false, false};
    for (int i = 0; i < 3; ++i) sources.announceChange();
    EXPECT_EQ(sources.reads, 5);
    EXPECT_EQ(service.reading.value(), sources.reading);
    fs::remove_all(support);
}

TEST(BatteryServiceStartTest, TheStandInNeverReads) {
    auto& standIn = BatteryService::unavailable();
    standIn.start();
    standIn.refresh();
    EXPECT_EQ(standIn.reading.value(), std::nullopt);
}

}  // namespace
