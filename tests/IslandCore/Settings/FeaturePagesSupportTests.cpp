#include "IslandCore/Settings/FeaturePagesSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using FeaturePagesSupport::PlanField;

TEST(FeaturePagesSupport, StoredSecondsAsStepperMinutes) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        std::optional<std::int64_t> whole;
        int shown;  // on a 5 ... 90 stepper
    } cases[] = {
        {1500, 25, 25},
        {1530, 25, 25},  // truncated, not rounded
        {1559.9, 25, 25},
        {89, 1, 5},
        {-90, -1, 5},  // toward zero
        {12000, 200, 90},
        {1e9, 16666666, 90},
        {1e300, std::nullopt, 90},
        {nan, std::nullopt, 5},
        {inf, std::nullopt, 90},
        {-inf, std::nullopt, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FeaturePagesSupport::wholeMinutes(c.seconds), c.whole) << c.seconds;
        EXPECT_EQ(FeaturePagesSupport::stepperMinutes(c.seconds, 5, 90), c.shown) << c.seconds;
    }
}

TEST(FeaturePagesSupport, AMinutesStepChangesOnlyItsField) {
    const PomodoroPlan plan{1530, 301, 899, 6};
    const PomodoroPlan up = FeaturePagesSupport::withMinutes(plan, PlanField::work, 26);
    EXPECT_EQ(up.work, 1560);
    EXPECT_EQ(up.shortBreak, 301);
    EXPECT_EQ(up.longBreak, 899);
    EXPECT_EQ(up.sessionsPerSet, 6);
    const PomodoroPlan longer = FeaturePagesSupport::withMinutes(plan, PlanField::longBreak, 60);
    EXPECT_EQ(longer.longBreak, 3600);
    EXPECT_EQ(longer.work, 1530);
    EXPECT_EQ(FeaturePagesSupport::seconds(plan, PlanField::shortBreak), 301);
}

TEST(FeaturePagesSupport, ListsOfExcludedAppsAndHiddenCalendars) {
    using List = std::vector<std::string>;
    EXPECT_EQ(FeaturePagesSupport::removingAll({"a", "b", "a", "c"}, "a"), (List{"b", "c"}));
    EXPECT_EQ(FeaturePagesSupport::removingAll({"b"}, "a"), (List{"b"}));
    EXPECT_EQ(FeaturePagesSupport::appendingNew({"a", "b"}, "c"), (List{"a", "b", "c"}));
    EXPECT_EQ(FeaturePagesSupport::appendingNew({"a", "b"}, "a"), std::nullopt);

    // Stored twice, turned off and on again: gone for good.
    List hidden = FeaturePagesSupport::hiddenCalendars({"work", "home", "work"}, "work", false);
    EXPECT_EQ(hidden, (List{"work", "home", "work", "work"}));
    EXPECT_EQ(FeaturePagesSupport::hiddenCalendars(hidden, "work", true), (List{"home"}));
    // A calendar that no longer exists stays hidden.
    EXPECT_EQ(FeaturePagesSupport::hiddenCalendars({"gone"}, "home", false), (List{"gone", "home"}));
}

TEST(FeaturePagesSupport, DesktopFileIDOfAPickedEntry) {
    const std::vector<std::filesystem::path> folders{"/home/u/.local/share/applications", "/usr/share/applications"};
    const struct {
        const char* path;
        std::optional<std::string> id;
    } cases[] = {
        {"/usr/share/applications/org.keepassxc.KeePassXC.desktop", "org.keepassxc.KeePassXC"},
        {"/usr/share/applications/kde4/dolphin.desktop", "kde4-dolphin"},
        {"/usr/share/applications/a/b/c.desktop", "a-b-c"},
        {"/home/u/.local/share/applications/firefox.desktop", "firefox"},
        {"/usr/share/applications/../applications/gimp.desktop", "gimp"},
        {"/opt/tool/share/tool.desktop", "tool"},  // outside every folder: its file name
        {"/usr/share/applications/notes.txt", std::nullopt},
        {"/usr/share/applications/.desktop", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FeaturePagesSupport::desktopFileID(c.path, folders), c.id) << c.path;
}
