// The order in which a window's application is named.

#include "IslandCore/Foundation/ApplicationIdentity.h"

#include <gtest/gtest.h>

namespace {

DesktopEntry entry(std::string id, std::string wmClass = "") {
    DesktopEntry e;
    e.id = std::move(id);
    e.startupWMClass = std::move(wmClass);
    return e;
}

TEST(ApplicationIdentityTest, ResolverOrder) {
    // "code" is found by its StartupWMClass, "org.videolan.VLC" by its id.
    const std::vector<DesktopEntry> installed{entry("code", "Code"), entry("org.videolan.VLC"), entry("vlc-alt", "Vlc"),
                                              entry("xterm")};
    const struct {
        const char* name;
        WindowIdentity window;
        std::optional<std::string> expected;
    } cases[] = {
        {"GTK application id first",
         {1, "org.gnome.Terminal", "org.kde.konsole", "code", "Code"},
         "org.gnome.Terminal"},
        {"KDE desktop file next", {1, "", "org.kde.konsole", "code", "Code"}, "org.kde.konsole"},
        {"KDE desktop file as a path",
         {1, "", "/usr/share/applications/org.kde.dolphin.desktop", "", ""},
         "org.kde.dolphin"},
        {"StartupWMClass equals the class", {1, "", "", "xterm", "Code"}, "code"},
        {"StartupWMClass is exact", {1, "", "", "", "code"}, "code"},  // by id, ignoring case
        {"id equals the class ignoring case", {1, "", "", "xterm", "ORG.VIDEOLAN.vlc"}, "org.videolan.VLC"},
        {"class before instance", {1, "", "", "org.videolan.vlc", "XTerm"}, "xterm"},
        {"instance when the class names nothing", {1, "", "", "org.videolan.vlc", "Unknown"}, "org.videolan.VLC"},
        {"else the class", {1, "", "", "foo", "FooApp"}, "FooApp"},
        {"nothing at all", {1, "", "", "", ""}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ApplicationIdentity::resolve(c.window, installed), c.expected) << c.name;
}

}  // namespace

namespace {

TEST(ApplicationIdentityTest, ProcessesByTheirExecutable) {
    auto withExec = [](std::string id, std::string exec) {
        DesktopEntry e;
        e.id = std::move(id);
        e.exec = std::move(exec);
        return e;
    };
    const std::vector<DesktopEntry> installed{withExec("broken", "\"unclosed"), withExec("firefox", "firefox %u"),
                                              withExec("code", "/usr/share/code/code --unity-launch %F"),
                                              withExec("gimp", "env GTK_THEME=Adwaita gimp-2.10 %U")};
    const struct {
        const char* exe;
        std::optional<std::string> expected;
    } cases[] = {
        {"/usr/lib/firefox-esr/firefox", "firefox"},
        {"/usr/share/code/code", "code"},
        {"/opt/other/code", std::nullopt},  // Exec names a full path
        {"/usr/bin/gimp-2.10", "gimp"},
        {"/usr/bin/env", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplicationIdentity::resolveExecutable(c.exe, installed), c.expected) << c.exe;
}

}  // namespace
