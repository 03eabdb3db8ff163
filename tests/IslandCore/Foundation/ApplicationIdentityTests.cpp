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
        {"GTK application id first", {1, "org.gnome.Terminal", "org.kde.konsole", "code", "Code"}, "org.gnome.Terminal"},
        {"KDE desktop file next", {1, "", "org.kde.konsole", "code", "Code"}, "org.kde.konsole"},
        {"KDE desktop file as a path", {1, "", "/usr/share/applications/org.kde.dolphin.desktop", "", ""},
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
