// The desktop's reduce-motion setting as the application follows it: KDE's
// answer at once, GNOME's first answer from `gsettings get`, then GNOME's
// changes from `gsettings monitor`.

#include "App/DesktopMotionSetting.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "tests/Services/Shell/ScriptedChildren.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kQuery{"get", "org.gnome.desktop.interface", "enable-animations"};
const std::vector<std::string> kMonitor{"monitor", "org.gnome.desktop.interface", "enable-animations"};

}  // namespace

TEST(DesktopMotionSettingTest, AsksGnomeThenFollowsTheDesktopsChangesThroughTheSourceItHandsOut) {
    VirtualMainQueue queue;
    ScriptedChildren children(queue);
    DesktopMotionSetting setting({[] { return false; }, children.factory(), "/usr/bin/gsettings"});
    const std::function<bool()> source = setting.source();
    EXPECT_FALSE(source());
    ASSERT_EQ(children.children.size(), 2u);
    for (const auto& child : children.children) {
        EXPECT_EQ(child->spec.executable, "/usr/bin/gsettings");
        EXPECT_TRUE(child->started);
    }
    EXPECT_EQ(children.children[0]->spec.arguments, kQuery);
    EXPECT_EQ(children.children[1]->spec.arguments, kMonitor);

    children.emit(children.children[0], "false");  // GNOME's animations are off
    queue.runDue();
    EXPECT_TRUE(source());
    children.emit("something else: false");  // not the key: ignored
    EXPECT_TRUE(source());
    children.emit("enable-animations: true");
    EXPECT_FALSE(source());
    children.emit("enable-animations: false");
    EXPECT_TRUE(source());

    setting.stop();
    EXPECT_TRUE(children.children[0]->stopped && children.children[1]->stopped);
}

// What the setting holds after KDE's answer, GNOME's first answer and a
// change the monitor reported, in the order they came.
TEST(DesktopMotionSettingTest, EitherDesktopAskingIsEnoughUntilGnomeChangesItsSetting) {
    const struct {
        const char* order;
        bool kde;
        std::vector<std::pair<int, std::string>> lines;  // child (0: get, 1: monitor), line
        bool reduce;
    } cases[] = {
        {"KDE asks, GNOME does not", true, {{0, "true"}}, true},
        {"GNOME asks, KDE does not", false, {{0, "false"}}, true},
        {"neither asks", false, {{0, "true"}}, false},
        {"GNOME's change after its first answer", true, {{0, "false"}, {1, "enable-animations: true"}}, false},
        {"GNOME's first answer after a change", false, {{1, "enable-animations: true"}, {0, "false"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        VirtualMainQueue queue;
        ScriptedChildren children(queue);
        const bool kde = c.kde;
        DesktopMotionSetting setting({[kde] { return kde; }, children.factory(), "/usr/bin/gsettings"});
        EXPECT_EQ(setting.reduceMotion(), c.kde) << "KDE's answer holds until GNOME's comes";
        ASSERT_EQ(children.children.size(), 2u);
        for (const auto& [child, line] : c.lines) children.emit(children.children[child], line);
        queue.runDue();
        EXPECT_EQ(setting.reduceMotion(), c.reduce);
    }
}

TEST(DesktopMotionSettingTest, WithoutGSettingsOrAMonitorTheFirstAnswerStays) {
    VirtualMainQueue queue;
    ScriptedChildren children(queue);
    {
        DesktopMotionSetting setting({[] { return true; }, children.factory(), std::nullopt});
        EXPECT_TRUE(setting.reduceMotion());
        EXPECT_TRUE(children.children.empty());
    }
    children.startError = std::make_error_code(std::errc::no_such_file_or_directory);
    DesktopMotionSetting setting({[] { return true; }, children.factory(), "/usr/bin/gsettings"});
    EXPECT_TRUE(setting.reduceMotion());
    ASSERT_EQ(children.children.size(), 2u);
    EXPECT_FALSE(children.children[0]->started);
    EXPECT_FALSE(children.children[1]->started);
}
