// The accessory service on a virtual clock over scripted power-daemon devices.

#include "Platform/Fake/FakePowerDevices.h"
#include "Platform/Fake/FakeSessionEvents.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Utilities/AccessoryService.h"
#include "Services/Utilities/UtilityTints.h"
#include "Settings/SettingsStore.h"
#include "tests/Services/Utilities/ShownWing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

namespace {

PowerDevice headphones(std::optional<double> percentage, const std::string& address = "AA_BB") {
    PowerDevice d;
    d.type = 19;
    d.model = "Studio Headphones";
    d.nativePath = "/org/bluez/hci0/dev_" + address;
    d.percentage = percentage.value_or(std::nan(""));
    return d;
}

class AccessoryServiceTest : public ::testing::Test {
protected:
    AccessoryServiceTest() { service.start(); }
    ~AccessoryServiceTest() override { std::filesystem::remove_all(support); }

    std::optional<ShownWing> wing() const { return ShownWing::of(center, AccessoryService::kWingID, queue.now()); }

    std::filesystem::path support =
        std::filesystem::temp_directory_path() / ("accessory-" + std::to_string(::getpid()));
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support};
    LiveActivityCenter center{queue};
    FakePowerDevices devices;
    FakeSessionEvents session;
    AccessoryService service{queue, settings, center, devices, session};
};

TEST_F(AccessoryServiceTest, AnAccessoryAddedAfterTheFirstReadIsAnnounced) {
    queue.advance(2.9);
    EXPECT_EQ(devices.reads, 0);
    queue.advance(0.2);
    EXPECT_EQ(devices.reads, 1) << "the first read 3 s after start";
    EXPECT_EQ(wing(), std::nullopt);

    devices.devices = {headphones(80)};
    devices.announceChange();
    queue.advance(2);
    EXPECT_EQ(wing(), (ShownWing{"headphones", "80%", UtilityTints::green, 80, 6}));
    queue.advance(6.1);
    EXPECT_EQ(wing(), std::nullopt);

    // The periodic read runs every 600 s from the read that found a level.
    devices.devices = {headphones(8)};
    queue.advance(593.8);
    EXPECT_EQ(wing(), std::nullopt);
    queue.advance(0.2);
    auto low = wing();
    ASSERT_TRUE(low);
    EXPECT_GT(low->dismissAfter, 9.8);
    low->dismissAfter = 10;
    EXPECT_EQ(low, (ShownWing{"headphones", "8%", UtilityTints::red, 100, 10}));

    // Asleep and awake: a read 5 s later.
    const int reads = devices.reads;
    session.sendSleep(true);
    session.sendSleep(false);
    queue.advance(4.9);
    EXPECT_EQ(devices.reads, reads);
    queue.advance(0.2);
    EXPECT_EQ(devices.reads, reads + 1);
}

TEST_F(AccessoryServiceTest, ABurstOfTriggersReadsOnce) {
    queue.advance(3);
    const int reads = devices.reads;
    for (int i = 0; i < 10; ++i) {
        devices.announceChange();
        queue.advance(0.1);
    }
    queue.advance(2);
    EXPECT_EQ(devices.reads, reads + 1);
}

TEST_F(AccessoryServiceTest, ANewAccessoryWithoutLevelIsReadAgainTwiceAtMost) {
    queue.advance(3);
    devices.devices = {headphones(std::nullopt)};
    devices.announceChange();
    queue.advance(2);
    const int reads = devices.reads;
    queue.advance(3);
    queue.advance(3);
    EXPECT_EQ(devices.reads, reads + 2);
    queue.advance(30);
    EXPECT_EQ(devices.reads, reads + 2) << "then recorded without a wing";
    EXPECT_EQ(service.accessories().size(), 1u);
    EXPECT_EQ(wing(), std::nullopt);

    devices.devices = {headphones(70)};
    devices.announceChange();
    queue.advance(2);
    EXPECT_EQ(wing(), std::nullopt) << "no longer new once its level arrives";
}

TEST_F(AccessoryServiceTest, AFailedReadKeepsWhatWasKnown) {
    LogCapture log;
    devices.devices = {headphones(50)};
    queue.advance(3);
    // A session without a system bus is no fault; anything else is.
    const std::pair<int, LogLevel> failures[] = {
        {-EIO, LogLevel::error}, {-ENOENT, LogLevel::info}, {-ECONNREFUSED, LogLevel::info}};
    devices.devices.reset();
    for (const auto& [error, level] : failures) {
        SCOPED_TRACE(error);
        devices.error = error;
        devices.announceChange();
        queue.advance(2);
        const LogRecord last = log.records().back();
        EXPECT_EQ(last.message, "accessories: UPower failed (" + std::to_string(error) + ")");
        EXPECT_EQ(last.level, level);
        EXPECT_EQ(service.accessories().size(), 1u);
    }

    devices.devices = {headphones(50)};
    devices.announceChange();
    queue.advance(2);
    EXPECT_EQ(wing(), std::nullopt) << "the headphones did not connect again";
}

TEST_F(AccessoryServiceTest, SettingsGateWingsAndThePeriodicRead) {
    settings.accessoryLowAlerts.set(false);
    devices.devices = {headphones(50)};
    queue.advance(3);
    EXPECT_FALSE(service.hasPeriodicRead());
    settings.accessoryLowAlerts.set(true);
    devices.announceChange();
    queue.advance(2);
    EXPECT_TRUE(service.hasPeriodicRead());

    settings.accessoryConnectActivity.set(false);
    devices.devices = {headphones(50), headphones(15, "CC_DD")};
    devices.announceChange();
    queue.advance(2);
    EXPECT_EQ(wing(), std::nullopt);
    settings.accessoryConnectActivity.set(true);
    devices.devices = {headphones(50), headphones(15, "CC_DD"), headphones(15, "EE_FF")};
    devices.announceChange();
    queue.advance(2);
    EXPECT_EQ(wing()->tint, UtilityTints::orange) << "a connection at or under the threshold";
}

}  // namespace
