// The running applications keep-awake compares with its list: the windows
// of the window list, each named by its desktop-file id.

#include "Platform/Fake/FakeWindowList.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Services/Utilities/RunningApplications.h"

#include <gtest/gtest.h>

namespace {

WindowInfo window(int32_t pid, std::string windowClass, std::string instance, std::string gtkID = {},
                  bool onScreen = true) {
    WindowInfo info;
    info.sample.ownerPID = pid;
    info.windowClass = std::move(windowClass);
    info.windowInstance = std::move(instance);
    info.gtkApplicationID = std::move(gtkID);
    info.onScreen = onScreen;
    return info;
}

DesktopEntry entry(std::string id, std::string startupWMClass = {}) {
    DesktopEntry e;
    e.id = std::move(id);
    e.name = e.id;
    e.startupWMClass = std::move(startupWMClass);
    return e;
}

TEST(RunningApplications, EveryWindowCountsOnceByItsApplicationsID) {
    FakeWindowList windows;
    FakeWorkspace workspace;
    workspace.install(entry("firefox-esr", "firefox-esr"));
    workspace.install(entry("org.gnome.Terminal"));
    windows.setAllWindows(std::vector<WindowInfo>{
        window(10, "firefox-esr", "Navigator"),
        window(10, "firefox-esr", "Navigator"),  // a second window of the same application
        window(11, "Gnome-terminal", "gnome-terminal-server", "org.gnome.Terminal"),
        window(12, "Gimp-2.10", "gimp-2.10", {}, false),  // minimised: still running, named by its class
        window(13, "", ""),  // names nothing
    });
    EXPECT_EQ(RunningApplications::ids(windows, workspace),
              (std::set<std::string>{"firefox-esr", "org.gnome.Terminal", "Gimp-2.10"}));
}

TEST(RunningApplications, AnUnreadableOrEmptyListRunsNothing) {
    FakeWindowList windows;
    FakeWorkspace workspace;
    workspace.install(entry("firefox-esr", "firefox-esr"));
    windows.setAllWindows(std::nullopt);
    EXPECT_TRUE(RunningApplications::ids(windows, workspace).empty());
    windows.setAllWindows(std::vector<WindowInfo>{});
    EXPECT_TRUE(RunningApplications::ids(windows, workspace).empty());
}

}  // namespace
