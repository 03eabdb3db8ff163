#include "IslandCore/Home/HomeSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(HomeSupportTest, BatteryLabelFollowsLevelAndPower) {
    const struct {
        int64_t percent;
        bool onAC;
        bool charging;
        const char* symbol;
        bool warning;
    } cases[] = {
        {12, false, false, "battery.0percent", true},
        {13, false, false, "battery.25percent", true},
        {20, false, false, "battery.25percent", true},
        {21, false, false, "battery.25percent", false},
        {38, false, false, "battery.50percent", false},
        {63, false, false, "battery.75percent", false},
        {87, false, false, "battery.75percent", false},
        {88, false, false, "battery.100percent", false},
        {100, false, false, "battery.100percent", false},
        {5, true, true, "battery.100percent.bolt", false},
        // The bolt follows the power source, not charging: full on the charger.
        {100, true, false, "battery.100percent.bolt", false},
        // Charging alone (no external power reported) shows the level.
        {50, false, true, "battery.50percent", false},
    };
    for (const auto& c : cases) {
        const auto label = HomeSupport::batteryLabel({c.percent, c.charging, c.onAC});
        EXPECT_EQ(label.symbol, c.symbol) << c.percent << " onAC " << c.onAC;
        EXPECT_EQ(label.warning, c.warning) << c.percent << " onAC " << c.onAC;
        EXPECT_EQ(label.text, std::to_string(c.percent) + "%");
    }
}

TEST(HomeSupportTest, ClockAndDateFollowTheLocale) {
    // 2026-03-03 09:41 UTC, a Tuesday.
    const Date morning = Date::fromSecondsSince1970(1772530860.0);
    EXPECT_EQ(HomeSupport::clockText(morning, "de_DE", "UTC"), "09:41");
    const std::string us = HomeSupport::clockText(morning, "en_US", "UTC");
    // ICU puts a narrow no-break space before the marker in newer versions.
    EXPECT_TRUE(us == "9:41 AM" || us == "9:41\u202fAM") << us;
    EXPECT_EQ(HomeSupport::clockText(morning, "de_DE", "Europe/Berlin"), "10:41");

    EXPECT_EQ(HomeSupport::dateText(morning, "en_US", "UTC"), "Tuesday, March 3");
    EXPECT_EQ(HomeSupport::dateText(morning, "de_DE", "UTC"), "Dienstag, 3. M\u00e4rz");
    EXPECT_EQ(HomeSupport::clockText(Date::fromSecondsSince1970(NAN), "en_US", "UTC"), "");
}

TEST(HomeSupportTest, UnderWayFromStartUntilEnd) {
    AgendaEvent e;
    e.start = Date::fromSecondsSince1970(1000);
    e.end = Date::fromSecondsSince1970(2000);
    EXPECT_FALSE(HomeSupport::isUnderWay(e, Date::fromSecondsSince1970(999)));
    EXPECT_TRUE(HomeSupport::isUnderWay(e, Date::fromSecondsSince1970(1000)));
    EXPECT_TRUE(HomeSupport::isUnderWay(e, Date::fromSecondsSince1970(1999)));
    EXPECT_FALSE(HomeSupport::isUnderWay(e, Date::fromSecondsSince1970(2000)));
}

TEST(HomeSupportTest, JoinOpensOnlyWebMeetingLinks) {
    AgendaEvent e;
    EXPECT_FALSE(HomeSupport::joinLink(e));
    e.notes = "Dial in: HTTPS://acme.zoom.us/j/42";
    ASSERT_TRUE(HomeSupport::joinLink(e));
    EXPECT_EQ(HomeSupport::joinLink(e)->absoluteString(), "HTTPS://acme.zoom.us/j/42");
    e.notes = "javascript:alert(1)//zoom.us/j/42";
    EXPECT_FALSE(HomeSupport::joinLink(e));
}

}  // namespace
