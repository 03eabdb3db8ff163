#include "IslandCore/Settings/AutostartEntry.h"
#include "IslandCore/Settings/SettingsFormSupport.h"
#include "IslandCore/Settings/ReduceMotionSupport.h"
#include "IslandCore/Settings/SettingsPage.h"
#include "IslandCore/Settings/SettingsWording.h"
#include "IslandCore/Settings/TrimColorChoice.h"
#include "IslandCore/Foundation/DesktopExec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

using SettingsFormSupport::SliderScale;

TEST(SettingsPage, SidebarOrderIdsAndUnknownIds) {
    const auto pages = SettingsPageSupport::allPages();
    ASSERT_EQ(pages.size(), 16u);
    EXPECT_EQ(SettingsPageSupport::toString(pages.front()), "general");
    EXPECT_EQ(SettingsPageSupport::toString(pages[4]), "profiles");
    EXPECT_EQ(SettingsPageSupport::toString(pages.back()), "advanced");
    EXPECT_EQ(SettingsPageSupport::title(SettingsPage::aiUsage), "AI Usage");
    EXPECT_EQ(SettingsPageSupport::symbol(SettingsPage::api), "point.3.connected.trianglepath.dotted");
    std::set<std::string_view> titles;
    for (SettingsPage page : pages) {
        EXPECT_EQ(SettingsPageSupport::fromString(SettingsPageSupport::toString(page)), page);
        titles.insert(SettingsPageSupport::title(page));
    }
    EXPECT_EQ(titles.size(), 16u);
    for (const char* unknown : {"", "General", "ai_usage", "profile"})
        EXPECT_FALSE(SettingsPageSupport::fromString(unknown)) << unknown;
}

TEST(SettingsFormSupport, SliderStopsAndValues) {
    const SliderScale open{0.05, 0.6, 0.05};
    const SliderScale close{0.1, 1.5, 0.05};
    const SliderScale size{0.85, 1.4, 0.05};
    EXPECT_EQ(open.stopCount(), 12);
    EXPECT_EQ(close.stopCount(), 29);
    EXPECT_EQ(size.stopCount(), 12);
    EXPECT_DOUBLE_EQ(open.value(0), 0.05);
    EXPECT_DOUBLE_EQ(open.value(11), 0.6);
    EXPECT_DOUBLE_EQ(close.value(28), 1.5);
    EXPECT_NEAR(close.value(1), 0.15, 1e-12);

    const struct {
        double stored;
        int index;
    } cases[] = {
        {0.15, 2},
        {0.6499999, 11},  // above the range: the last stop
        {0.05, 0},
        {-3, 0},
        {1e9, 11},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 11},
        {-std::numeric_limits<double>::infinity(), 0},
        {0.124, 1},  // nearest stop
        {0.126, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(open.index(c.stored), c.index) << c.stored;
}

TEST(SettingsFormSupport, ValueTexts) {
    const struct {
        double value;
        const char* percent;
        const char* milliseconds;
    } cases[] = {
        {0.85, "85%", "850 ms"},      {1.4, "140%", "1400 ms"},
        {1.0, "100%", "1000 ms"},     {0.15, "15%", "150 ms"},
        {0.6499999, "65%", "650 ms"}, {0.0005, "0%", "1 ms"},  // halves away from zero
        {-0.0004, "0%", "0 ms"},  // no "-0"
        {1e300, nullptr, nullptr},    {std::nan(""), "\u2013%", "\u2013 ms"},
    };
    for (const auto& c : cases) {
        if (!c.percent) {
            // Huge values print as digits: no conversion to an integer type.
            EXPECT_EQ(SettingsFormSupport::millisecondsText(c.value).substr(0, 4), "1000");
            continue;
        }
        EXPECT_EQ(SettingsFormSupport::millisecondsText(c.value), c.milliseconds) << c.value;
        EXPECT_EQ(SettingsFormSupport::percentText(c.value), c.percent) << c.value;
    }
}

TEST(SettingsFormSupport, PointsDropTheFraction) {
    const struct {
        double points;
        const char* text;
    } cases[] = {
        {10, "10 pt"}, {12.7, "12 pt"}, {23.999, "23 pt"}, {4, "4 pt"}, {-0.5, "0 pt"}, {std::nan(""), "\u2013 pt"},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsFormSupport::pointsText(c.points), c.text) << c.points;
}

TEST(AutostartEntry, ExecQuotingRoundTripsThroughTheExecParser) {
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/bin/Korvid", "/usr/bin/Korvid"},
        {"/opt/My Apps/Korvid", "\"/opt/My Apps/Korvid\""},
        {"/opt/a$b/Korvid", "\"/opt/a\\\\$b/Korvid\""},
        {"/opt/100%/Korvid", "/opt/100%%/Korvid"},
        {"/opt/q\"uote/Korvid", "\"/opt/q\\\\\"uote/Korvid\""},
        {"/opt/back\\slash/Korvid", "\"/opt/back\\\\\\\\slash/Korvid\""},
    };
    for (const auto& c : cases) {
        const std::string exec = AutostartEntry::execValue(c.program);
        EXPECT_EQ(exec, c.exec) << c.program;
        // Undo the string escapes of the file, then parse the command line.
        std::string unescaped;
        for (std::size_t i = 0; i < exec.size(); ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\') {
                unescaped += '\\';
                ++i;
            } else {
                unescaped += exec[i];
            }
        }
        const auto arguments = DesktopExec::arguments(unescaped);
        ASSERT_TRUE(arguments) << exec;
        EXPECT_EQ(*arguments, std::vector<std::string>{c.program}) << exec;
    }
    const std::string file = AutostartEntry::contents("/usr/bin/Korvid");
    EXPECT_EQ(file, "[Desktop Entry]\nType=Application\nName=Korvid\nExec=/usr/bin/Korvid\n");
}

TEST(AutostartEntry, EnabledUnlessHiddenInTheMainGroup) {
    const struct {
        const char* contents;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=x\n", true},
        {"[Desktop Entry]\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true\r\n", false},
        {"[Desktop Entry]\nHidden=false\n", true},
        {"[Desktop Entry]\n[Desktop Action x]\nHidden=true\n", true},
        {"# Hidden=true\n[Desktop Entry]\n", true},
        {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(AutostartEntry::isEnabled(c.contents), c.enabled) << c.contents;
}

TEST(TrimColorChoice, EachStyleKeepsItsOwnColour) {
    TrimColorChoice::Choices choices;
    EXPECT_EQ(TrimColorChoice::colour(choices, IslandTrimStyle::blossom), TrimColor::standard);
    choices = TrimColorChoice::choosing(choices, IslandTrimStyle::blossom, TrimColor::gold);
    EXPECT_EQ(choices, (TrimColorChoice::Choices{{"blossom", "gold"}}));
    EXPECT_EQ(TrimColorChoice::colour(choices, IslandTrimStyle::leaves), TrimColor::standard);
    choices["leaves"] = "mauve";  // unknown: the style's own
    EXPECT_EQ(TrimColorChoice::colour(choices, IslandTrimStyle::leaves), TrimColor::standard);
    choices = TrimColorChoice::choosing(choices, IslandTrimStyle::leaves, TrimColor::standard);
    EXPECT_EQ(choices, (TrimColorChoice::Choices{{"blossom", "gold"}, {"leaves", "standard"}}));
}

TEST(ReduceMotionSupport, GnomeAndKdeAnswers) {
    EXPECT_EQ(ReduceMotionSupport::fromGSettings("false\n"), true);
    EXPECT_EQ(ReduceMotionSupport::fromGSettings("true\n"), false);
    EXPECT_EQ(ReduceMotionSupport::fromGSettings("No such schema\n"), std::nullopt);
    // `gsettings monitor` names the key before each new value.
    EXPECT_EQ(ReduceMotionSupport::fromGSettingsMonitor("enable-animations: false\n"), true);
    EXPECT_EQ(ReduceMotionSupport::fromGSettingsMonitor("enable-animations: true"), false);
    EXPECT_EQ(ReduceMotionSupport::fromGSettingsMonitor("gtk-theme: 'false'"), std::nullopt);
    EXPECT_EQ(ReduceMotionSupport::fromGSettingsMonitor("false"), std::nullopt);
    const struct {
        const char* contents;
        std::optional<bool> reduce;
    } cases[] = {
        {"[KDE]\nAnimationDurationFactor=0\n", true},
        {"[KDE]\nAnimationDurationFactor=0.5\n", false},
        {"[General]\nAnimationDurationFactor=0\n", std::nullopt},
        {"[KDE]\nSingleClick=false\n", std::nullopt},
        {"[KDE]\nAnimationDurationFactor=fast\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ReduceMotionSupport::fromKdeGlobals(c.contents), c.reduce) << c.contents;
}

TEST(SettingsWording, LinuxWordsReplaceTheOthers) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"External displays and a closed MacBook have no notch.",
         "External displays and a closed laptop have no notch."},
        {"Show in Finder", "Show in the file manager"},
        {"Paste with \u2318V", "Paste with Ctrl+V"},
        {"Open System Settings", "Open the system settings"},
        {"Show menu bar icon", "Show tray icon"},
        {"Machine and Macro stay", "Machine and Macro stay"},  // whole words only
        {"your Mac", "your computer"},
        {"If you use a macOS hot corner", "If you use a desktop hot corner"},
        {"Symbol (SF Symbols name)", "Symbol (name in Korvid's symbol set)"},
        {"Hide beside the notch", "Hide in the island"},
        {"Beside the notch while playing", "In the island while playing"},
        {"Displays without a notch", "Displays without a notch"},  // only the wings' place changes
        {"Swipe sideways on it to change section; swipe up or press Esc to close.",
         "Swipe sideways on it, or turn the mouse wheel with Shift held, to change section; swipe up or press Esc to "
         "close."},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsWording::forLinux(c.text), c.expected) << c.text;
}
