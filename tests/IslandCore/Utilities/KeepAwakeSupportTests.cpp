// The keep-awake decision, remaining time, presets and symbol labels.

#include "IslandCore/Utilities/KeepAwakeSupport.h"

#include <gtest/gtest.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace KeepAwakeSupportTests {

namespace {

using namespace KeepAwakeSupport;

const Date t0 = Date::fromReferenceSeconds(800'000'000);

TEST(KeepAwakeSupportTest, Decision) {
    const KeepAwakeConditions base{t0, {"firefox", "org.gnome.Terminal"}, false, false};
    auto with = [&](auto change) {
        auto c = base;
        change(c);
        return c;
    };
    const struct {
        const char* name;
        KeepAwakeMode mode;
        KeepAwakeConditions conditions;
        bool expected;
    } cases[] = {
        {"off", KeepAwakeMode::off(), base, false},
        {"indefinitely", KeepAwakeMode::indefinitely(), base, true},
        {"until, at the end", KeepAwakeMode::until(t0), base, false},
        {"until, a moment before", KeepAwakeMode::until(t0.adding(0.001)), base, true},
        {"until, past", KeepAwakeMode::until(t0.adding(-5)), base, false},
        {"apps, one runs", KeepAwakeMode::whileApps({"vlc", "firefox"}), base, true},
        {"apps, case differs", KeepAwakeMode::whileApps({"Firefox"}), base, false},
        {"apps, empty list", KeepAwakeMode::whileApps({}), base, false},
        {"power, on battery", KeepAwakeMode::whileOnPower(), base, false},
        {"power, on AC", KeepAwakeMode::whileOnPower(), with([](auto& c) { c.onAC = true; }), true},
        {"display, built-in only", KeepAwakeMode::whileExternalDisplay(), base, false},
        {"display, external", KeepAwakeMode::whileExternalDisplay(), with([](auto& c) { c.externalDisplay = true; }),
         true},
    };
    for (const auto& c : cases) EXPECT_EQ(shouldStayAwake(c.mode, c.conditions), c.expected) << c.name;
}

TEST(KeepAwakeSupportTest, RemainingOnlyForATimedMode) {
    EXPECT_EQ(remaining(KeepAwakeMode::until(t0.adding(90)), t0), 90);
    EXPECT_EQ(remaining(KeepAwakeMode::until(t0.adding(-4)), t0), 0);
    for (const auto& mode : {KeepAwakeMode::off(), KeepAwakeMode::indefinitely(), KeepAwakeMode::whileApps({"a"}),
                             KeepAwakeMode::whileOnPower(), KeepAwakeMode::whileExternalDisplay()})
        EXPECT_EQ(remaining(mode, t0), std::nullopt);
}

TEST(KeepAwakeSupportTest, PresetsAndTheCurrentOne) {
    EXPECT_EQ(presetTitle(15), "15m");
    EXPECT_EQ(presetTitle(59), "59m");
    EXPECT_EQ(presetTitle(60), "1h");
    EXPECT_EQ(presetTitle(120), "2h");

    const struct {
        double secondsLeft;
        std::optional<int64_t> expected;
    } cases[] = {
        {61 * 60, 120}, {60 * 60, 60}, {121 * 60, std::nullopt}, {120 * 60, 120}, {15 * 60, 15},
        {16 * 60, 60},  {-30, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(currentPreset(KeepAwakeMode::until(t0.adding(c.secondsLeft)), t0), c.expected) << c.secondsLeft;
    EXPECT_EQ(currentPreset(KeepAwakeMode::indefinitely(), t0), std::nullopt);
}

TEST(KeepAwakeSupportTest, SymbolLabels) {
    EXPECT_EQ(symbolLabel(KeepAwakeMode::indefinitely(), t0), "\u221E");
    EXPECT_EQ(symbolLabel(KeepAwakeMode::whileOnPower(), t0), "\u26A1\uFE0E");
    EXPECT_EQ(symbolLabel(KeepAwakeMode::until(t0.adding(59.2)), t0), "1:00");
    EXPECT_EQ(symbolLabel(KeepAwakeMode::until(t0.adding(3599.5)), t0), "1:00:00");
    EXPECT_EQ(symbolLabel(KeepAwakeMode::until(t0.adding(-4)), t0), "0:00");
    EXPECT_EQ(symbolLabel(KeepAwakeMode::off(), t0), std::nullopt);
    EXPECT_EQ(symbolLabel(KeepAwakeMode::whileApps({}), t0), std::nullopt);
}

TEST(KeepAwakeSupportTest, BuiltInConnectors) {
    for (const char* name : {"eDP-1", "eDP1", "LVDS-1", "LVDS1", "DSI-1"})
        EXPECT_TRUE(isBuiltInConnector(name)) << name;
    for (const char* name : {"HDMI-1", "DP-1", "edp-1", "VGA-0", "", "screen"})
        EXPECT_FALSE(isBuiltInConnector(name)) << name;
}

}  // namespace

}  // namespace KeepAwakeSupportTests
