// The installed applications as one list, and the application a window
// belongs to.

#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Linux/XdgWorkspace.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(XdgWorkspaceApplicationsTest, ListsEachIdOnceAndNamesWindows) {
    std::string pattern = (fs::temp_directory_path() / "korvid-apps-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path root = pattern;
    auto write = [](const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    };
    write(root / "home/applications/code.desktop", "[Desktop Entry]\nName=My Code\nStartupWMClass=Code\n");
    write(root / "usr/applications/code.desktop", "[Desktop Entry]\nName=Code\n");
    write(root / "usr/applications/vlc.desktop", "[Desktop Entry]\nName=VLC\n");
    write(root / "usr/applications/notes.txt", "[Desktop Entry]\nName=Not an entry\n");
    XdgWorkspace workspace({root / "home", root / "usr"});

    std::vector<std::string> names;
    for (const DesktopEntry& entry : workspace.applications()) names.push_back(entry.id + "=" + entry.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"code=My Code", "vlc=VLC"}));

    EXPECT_EQ(workspace.applicationID({1, "", "", "xterm", "Code"}), "code");
    EXPECT_EQ(workspace.applicationID({1, "", "", "xterm", "VLC"}), "vlc");
    EXPECT_EQ(workspace.applicationID({1, "org.gnome.Terminal", "", "x", "Y"}), "org.gnome.Terminal");
    EXPECT_EQ(workspace.applicationID({1, "", "", "", ""}), std::nullopt);

    // A new entry is seen once its folder changed.
    write(root / "usr/applications/mpv.desktop", "[Desktop Entry]\nName=mpv\nStartupWMClass=mpv-player\n");
    EXPECT_EQ(workspace.applicationID({1, "", "", "x", "mpv-player"}), "mpv");
    fs::remove_all(root);
}

}  // namespace
