// Accessories from the power daemon's devices, their summaries, kinds and symbols, and the alert tracker.

#include "IslandCore/Utilities/AccessorySupport.h"

#include <gtest/gtest.h>

#include <cmath>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace AccessorySupportTests {

namespace {

using Kind = AccessoryEvent::Kind;

Accessory accessory(const std::string& name, std::optional<int64_t> level, bool connected = true) {
    Accessory a;
    a.name = name;
    a.connected = connected;
    a.battery.main = level;
    return a;
}

TEST(AccessorySupportTest, Summaries) {
    const struct {
        AccessoryBattery battery;
        const char* expected;
    } cases[] = {
        {{55, {}, {}, {}}, "55%"},
        {{{}, 80, 80, 60}, "80% \u00B7 Case 60"},
        {{{}, 80, 75, 60}, "L 80 R 75 \u00B7 Case 60"},
        {{{}, 80, {}, {}}, "80%"},
        {{{}, {}, {}, 40}, "Case 40"},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.battery.summary(), c.expected) << c.expected;
    EXPECT_EQ((AccessoryBattery{{}, 80, 75, 10}.lowest()), 75);
    EXPECT_EQ((AccessoryBattery{{}, {}, {}, 10}.lowest()), std::nullopt) << "the case never counts";
}

TEST(AccessorySupportTest, KindsAndSymbols) {
    using AccessorySupport::kind;
    EXPECT_EQ(kind("Speaker", "Beats Solo"), AccessoryKind::headphones);
    EXPECT_EQ(kind("Keyboard", "Trackpad Keys"), AccessoryKind::keyboard);
    EXPECT_EQ(kind(std::nullopt, "Magic Trackpad"), AccessoryKind::trackpad);
    EXPECT_EQ(kind(std::nullopt, "Xbox Wireless Controller"), AccessoryKind::gamepad);
    EXPECT_EQ(kind("Headset", "WH-1000XM4"), AccessoryKind::headphones);
    EXPECT_EQ(kind(std::nullopt, "Pen"), AccessoryKind::other);

    auto pods = accessory("My AirPods PRO", 50);
    pods.kind = AccessoryKind::headphones;
    EXPECT_EQ(AccessorySupport::symbol(pods), "airpodspro");
    pods.name = "Bose QC";
    EXPECT_EQ(AccessorySupport::symbol(pods), "headphones");
    EXPECT_EQ(AccessorySupport::symbol(accessory("x", 1)), "dot.radiowaves.left.and.right");
}

TEST(AccessorySupportTest, FromThePowerDaemonsDevices) {
    const auto device = [](int64_t type, std::string model, std::string nativePath, std::string serial,
                           double percentage, bool powerSupply = false) {
        PowerDevice d;
        d.type = type;
        d.model = std::move(model);
        d.nativePath = std::move(nativePath);
        d.serial = std::move(serial);
        d.percentage = percentage;
        d.powerSupply = powerSupply;
        return d;
    };
    const auto list = AccessorySupport::accessories({
        device(2, "Internal", "BAT0", "", 50, true),
        device(5, "MX Master 3", "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF", "ignored", 79.6),
        device(6, "K380", "hidpp_battery_0", "4a-3f-00", 101),
        device(19, "Headphones X", "", "", std::nan("")),
        device(1, "", "", "", 30),
    });
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (Accessory{"MX Master 3", "AA:BB:CC:DD:EE:FF", AccessoryKind::mouse, true, {80, {}, {}, {}}}));
    EXPECT_EQ(list[1], (Accessory{"K380", "4a-3f-00", AccessoryKind::keyboard, true, {}}));
    EXPECT_EQ(list[2], (Accessory{"Headphones X", std::nullopt, AccessoryKind::headphones, true, {}}));
    EXPECT_EQ(list[3].kind, AccessoryKind::other);
    EXPECT_EQ(list[3].key(), "");
}

std::vector<Kind> kinds(const std::vector<AccessoryEvent>& events) {
    std::vector<Kind> out;
    for (const auto& e : events) out.push_back(e.kind);
    return out;
}

TEST(AccessoryAlertTrackerTest, LowAlertsFireOnceUntilReArmed) {
    AccessoryAlertTracker tracker;
    const struct {
        int64_t level;
        std::vector<Kind> expected;
    } steps[] = {{30, {}}, {20, {Kind::low}}, {18, {}}, {22, {}}, {24, {}}, {25, {}}, {19, {Kind::low}}};
    for (const auto& s : steps)
        EXPECT_EQ(kinds(tracker.update({accessory("Mouse", s.level)}, 20)), s.expected) << s.level;
}

TEST(AccessoryAlertTrackerTest, ConnectionsAndTheFirstReport) {
    AccessoryAlertTracker tracker;
    EXPECT_EQ(kinds(tracker.update({accessory("A", 10), accessory("B", 90), accessory("C", 5, false)}, 20)),
              std::vector<Kind>{Kind::low})
        << "the first report announces no connection, but low levels";

    // Connecting already low: only the connection, and no low until it was back at 25.
    auto events = tracker.update({accessory("A", 10), accessory("B", 90), accessory("D", 15)}, 20);
    ASSERT_EQ(kinds(events), std::vector<Kind>{Kind::connected});
    EXPECT_EQ(events[0].accessory.name, "D");
    EXPECT_TRUE(tracker.update({accessory("D", 14)}, 20).empty());
    EXPECT_TRUE(tracker.update({accessory("D", 25)}, 20).empty());
    EXPECT_EQ(kinds(tracker.update({accessory("D", 20)}, 20)), std::vector<Kind>{Kind::low});

    // Away and back, still low: a connection again, nothing more.
    EXPECT_TRUE(tracker.update({}, 20).empty());
    EXPECT_EQ(kinds(tracker.update({accessory("D", 12)}, 20)), std::vector<Kind>{Kind::connected});

    // Only a case level: never low. Same name without address: one key.
    Accessory caseOnly = accessory("Case", std::nullopt);
    caseOnly.battery.caseLevel = 3;
    EXPECT_EQ(kinds(tracker.update({accessory("D", 12), caseOnly}, 20)), std::vector<Kind>{Kind::connected});
    EXPECT_TRUE(tracker.update({accessory("D", 12), caseOnly, accessory("D", 12)}, 20).empty());
}

}  // namespace

}  // namespace AccessorySupportTests
