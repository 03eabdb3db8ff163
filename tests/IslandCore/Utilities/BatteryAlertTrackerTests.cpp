// Battery alerts over sequences of readings, and finding the internal battery
// among the power supplies the system reports.

#include "IslandCore/Utilities/BatteryAlertTracker.h"
#include "IslandCore/Utilities/PowerSupplySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace BatteryAlertTrackerTests {

namespace {

struct Step {
    int64_t percent;
    bool onAC;
    std::optional<BatteryEvent> expected;
};

using E = BatteryEvent;

void run(BatteryAlertTracker tracker, const std::vector<Step>& steps, const std::string& name) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        EXPECT_EQ(tracker.update({step.percent, step.onAC, step.onAC}), step.expected)
            << name << ", step " << i << " (" << step.percent << "%, " << (step.onAC ? "AC" : "battery") << ")";
    }
}

TEST(BatteryAlertTrackerTest, Sequences) {
    const struct {
        const char* name;
        int64_t low, critical;
        std::vector<Step> steps;
    } cases[] = {
        {"threshold 20 down to 9, plug in, unplug at 15",
         20,
         10,
         {{22, false, {}},
          {21, false, {}},
          {20, false, E::low(20)},
          {19, false, {}},
          {11, false, {}},
          {10, false, E::critical(10)},
          {9, false, {}},
          {9, true, E::pluggedIn(9)},
          {15, false, E::low(15)},
          {14, false, {}}}},
        {"threshold 5: critical only",
         5,
         5,
         {{6, false, {}}, {5, false, E::critical(5)}, {4, false, {}}, {1, false, {}}}},
        {"threshold 50", 50, 10, {{51, false, {}}, {50, false, E::low(50)}, {10, false, E::critical(10)}}},
        {"plugged in at 100: no full in that AC period",
         20,
         10,
         {{100, false, {}}, {100, true, E::pluggedIn(100)}, {100, true, {}}, {100, true, {}}}},
        {"plugged in at 80, charged to 100: full once",
         20,
         10,
         {{80, false, {}}, {80, true, E::pluggedIn(80)}, {99, true, {}}, {100, true, E::full()}, {100, true, {}}}},
        {"full re-armed by a battery period",
         20,
         10,
         {{100, true, {}}, {100, true, E::full()}, {99, false, {}}, {100, true, E::pluggedIn(100)}, {100, true, {}}}},
        {"launch on power at 100: first reading raises nothing", 20, 10, {{100, true, {}}, {100, true, E::full()}}},
        {"launch on battery at 8", 20, 10, {{8, false, E::critical(8)}, {7, false, {}}}},
        {"over 100 from a source reporting more than its maximum", 20, 10, {{50, true, {}}, {104, true, E::full()}}},
    };
    for (const auto& c : cases) run(BatteryAlertTracker(c.low, c.critical), c.steps, c.name);
}

TEST(BatteryAlertTrackerTest, ThresholdsMayChangeBetweenReadings) {
    BatteryAlertTracker tracker(20, 10);
    EXPECT_EQ(tracker.update({30, false, false}), std::nullopt);
    tracker.lowThreshold = 30;
    EXPECT_EQ(tracker.update({30, false, false}), E::low(30));
    EXPECT_TRUE(tracker.firedLow);
    EXPECT_FALSE(tracker.firedCritical);
    EXPECT_EQ(tracker.last, (BatteryReading{30, false, false}));
}

TEST(PowerSupplySupportTest, PercentRoundsHalfAwayFromZeroWithoutClamping) {
    using PowerSupplySupport::percent;
    EXPECT_EQ(percent(100, 100), 100);
    EXPECT_EQ(percent(57, 113), 50);  // 50.44
    EXPECT_EQ(percent(1, 8), 13);  // 12.5
    EXPECT_EQ(percent(110, 100), 110);
    EXPECT_EQ(percent(5, 0), std::nullopt);
    EXPECT_EQ(percent(5, -1), std::nullopt);
    EXPECT_EQ(percent(std::nan(""), 10), std::nullopt);
    EXPECT_EQ(percent(1e300, 1e-300), std::nullopt);
    EXPECT_EQ(percent(1, std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST(PowerSupplySupportTest, TheDaemonsFirstBatteryThatPowersTheMachine) {
    const auto device = [](int64_t type, bool powerSupply, double energy, double full, int64_t state = 0) {
        PowerDevice d;
        d.type = type;
        d.powerSupply = powerSupply;
        d.energy = energy;
        d.energyFull = full;
        d.state = state;
        return d;
    };
    const PowerDevice mouse = device(5, false, 1, 2);
    const PowerDevice peripheralBattery = device(2, false, 1, 2);
    const PowerDevice noCapacity = device(2, true, 5, 0);
    const PowerDevice battery = device(2, true, 25, 50, 1);
    const PowerDevice second = device(2, true, 10, 10, 2);

    using PowerSupplySupport::internalBattery;
    EXPECT_EQ(internalBattery({mouse, peripheralBattery, noCapacity, battery, second}, true),
              (BatteryReading{50, true, false}));
    EXPECT_EQ(internalBattery({second, battery}, false), (BatteryReading{100, false, true}));
    EXPECT_EQ(internalBattery({mouse, peripheralBattery}, false), std::nullopt);
    EXPECT_EQ(internalBattery(std::vector<PowerDevice>{}, false), std::nullopt);

    // Without energy figures the daemon's percentage gives the level.
    const auto withPercentage = [&](double energy, double full, double percentage) {
        PowerDevice d = device(2, true, energy, full, 2);
        d.percentage = percentage;
        return d;
    };
    const struct {
        const char* name;
        PowerDevice device;
        std::optional<int64_t> percent;
    } cases[] = {
        {"energy figures win", withPercentage(30, 60, 80), 50},
        {"percentage alone", withPercentage(0, 0, 42), 42},
        {"rounded", withPercentage(0, 0, 42.5), 43},
        {"no full energy", withPercentage(12, 0, 7), 7},
        {"nothing readable", withPercentage(0, 0, 0), std::nullopt},
        {"not a number", withPercentage(0, 0, NAN), std::nullopt},
        {"negative", withPercentage(0, 0, -5), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto reading = internalBattery({c.device}, true);
        EXPECT_EQ(reading ? std::optional<int64_t>(reading->percent) : std::nullopt, c.percent) << c.name;
    }
}

TEST(PowerSupplySupportTest, TheKernelsFirstSystemBattery) {
    const SysfsSupply ac{"AC", {{"type", "Mains"}, {"online", "1"}}};
    const SysfsSupply acOff{"AC", {{"type", "Mains"}, {"online", "0"}}};
    const SysfsSupply usb{"ucsi", {{"type", "USB"}, {"online", "1"}}};
    const SysfsSupply mouse{"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "40"}}};
    const SysfsSupply energy{
        "BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"energy_now", "57000"}, {"energy_full", "113000"}}};
    const SysfsSupply charge{"BAT1",
                             {{"type", "Battery"},
                              {"status", "Discharging"},
                              {"charge_now", "1"},
                              {"charge_full", "4"},
                              {"capacity", "99"}}};
    const SysfsSupply capacityOnly{"BAT2", {{"type", "Battery"}, {"capacity", "73"}}};
    const SysfsSupply unreadable{"BAT3", {{"type", "Battery"}, {"energy_now", "x"}, {"energy_full", "0"}}};

    const struct {
        const char* name;
        std::vector<SysfsSupply> supplies;
        std::optional<BatteryReading> expected;
    } cases[] = {
        {"energy pair, mains online", {ac, mouse, energy}, BatteryReading{50, true, true}},
        {"charge pair before capacity", {acOff, charge}, BatteryReading{25, false, false}},
        {"capacity alone, on USB power", {usb, capacityOnly}, BatteryReading{73, false, true}},
        {"an unreadable battery is skipped", {unreadable, capacityOnly}, BatteryReading{73, false, false}},
        {"a peripheral is no internal battery", {ac, mouse}, std::nullopt},
        {"a desktop: power only", {ac}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PowerSupplySupport::internalBattery(c.supplies), c.expected) << c.name;
}

}  // namespace

}  // namespace BatteryAlertTrackerTests
