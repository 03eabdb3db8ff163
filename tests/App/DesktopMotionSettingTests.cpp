// The desktop's reduce-motion setting as the application follows it: the
// first answer, then GNOME's changes from `gsettings monitor`.

#include "App/DesktopMotionSetting.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "tests/Services/Shell/ScriptedChildren.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

TEST(DesktopMotionSettingTest, FollowsTheDesktopsChangesThroughTheSourceItHandsOut) {
    VirtualMainQueue queue;
    ScriptedChildren children(queue);
    DesktopMotionSetting setting({[] { return false; }, children.factory(), "/usr/bin/gsettings"});
    const std::function<bool()> source = setting.source();
    EXPECT_FALSE(source());
    ASSERT_EQ(children.children.size(), 1u);
    EXPECT_EQ(children.last().spec.executable, "/usr/bin/gsettings");
    EXPECT_EQ(children.last().spec.arguments,
              (std::vector<std::string>{"monitor", "org.gnome.desktop.interface", "enable-animations"}));
    EXPECT_TRUE(children.last().started);

    children.emit("enable-animations: false");
    EXPECT_TRUE(source());
    children.emit("something else: true");  // not the key: ignored
    EXPECT_TRUE(source());
    children.emit("enable-animations: true");
    EXPECT_FALSE(source());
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
    ASSERT_EQ(children.children.size(), 1u);
    EXPECT_FALSE(children.last().started);
}
