#include "Platform/Linux/XdgWorkspace.h"

#include "IslandCore/Foundation/DesktopEntry.h"
#include "IslandCore/Foundation/URL.h"

#include "FailingPoll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class XdgWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("korvid-xdg-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    fs::path root_;
};

TEST_F(XdgWorkspaceTest, TheFirstFolderWithTheEntryWins) {
    const fs::path user = root_ / "home", system = root_ / "usr";
    write(user / "applications/org.videolan.VLC.desktop", "[Desktop Entry]\nName=My VLC\nIcon=/opt/vlc.png\n");
    write(system / "applications/org.videolan.VLC.desktop", "[Desktop Entry]\nName=VLC media player\nIcon=vlc\n");
    write(system / "applications/mpv.desktop",
          "[Desktop Entry]\nName=mpv Media Player\nIcon=mpv\nStartupWMClass=mpv\n");
    write(system / "applications/broken.desktop", "Name=no group\n");
    XdgWorkspace workspace({user, system});

    auto vlc = workspace.application("org.videolan.VLC");
    ASSERT_TRUE(vlc);
    EXPECT_EQ(vlc->id, "org.videolan.VLC");
    EXPECT_EQ(vlc->path, user / "applications/org.videolan.VLC.desktop");
    EXPECT_EQ(vlc->name, "My VLC");
    EXPECT_EQ(vlc->icon, "/opt/vlc.png");

    auto mpv = workspace.application("mpv");
    ASSERT_TRUE(mpv);
    EXPECT_EQ(mpv->path, system / "applications/mpv.desktop");
    EXPECT_EQ(mpv->startupWMClass, "mpv");

    EXPECT_FALSE(workspace.application("broken"));
    EXPECT_FALSE(workspace.application("org.videolan.vlc")) << "ids are compared exactly";
    EXPECT_FALSE(workspace.application("missing"));
}

TEST_F(XdgWorkspaceTest, AnIDFromOutsideCannotReachOtherFiles) {
    write(root_ / "secret.desktop", "[Desktop Entry]\nName=Secret\n");
    write(root_ / "data/applications/sub/inner.desktop", "[Desktop Entry]\nName=Inner\n");
    XdgWorkspace workspace({root_ / "data"});
    EXPECT_FALSE(workspace.application("../../secret"));
    EXPECT_FALSE(workspace.application("sub/inner"));
    EXPECT_FALSE(workspace.application(""));
}

TEST_F(XdgWorkspaceTest, DataFoldersFollowTheBaseDirectoryRules) {
    struct Case {
        const char* dataHome;  // nullptr: unset
        const char* dataDirs;
        std::vector<fs::path> expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, {"/home/tester/.local/share", "/usr/local/share/", "/usr/share/"}},
        {"/data/home", "/a:/b", {"/data/home", "/a", "/b"}},
        {"relative/home", "/a::relative:/b", {"/home/tester/.local/share", "/a", "/b"}},
        {"", "", {"/home/tester/.local/share", "/usr/local/share/", "/usr/share/"}},
    };
    ::setenv("HOME", "/home/tester", 1);
    for (const auto& c : cases) {
        c.dataHome ? ::setenv("XDG_DATA_HOME", c.dataHome, 1) : ::unsetenv("XDG_DATA_HOME");
        c.dataDirs ? ::setenv("XDG_DATA_DIRS", c.dataDirs, 1) : ::unsetenv("XDG_DATA_DIRS");
        EXPECT_EQ(XdgWorkspace::dataFoldersFromEnvironment(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
    }
}

// The default handler comes from a program standing in for xdg-mime, which
// answers only the query the workspace should make; the single-instance
// hand-over's signal may come while the workspace waits for the answer, once
// or again and again.
TEST_F(XdgWorkspaceTest, AnInterruptedWaitStillReadsTheHandlersWholeAnswer) {
    const fs::path data = root_ / "data", xdgMime = root_ / "xdg-mime";
    write(data / "applications/org.example.Handler.desktop",
          "[Desktop Entry]\nType=Application\nName=Example Handler\nExec=true %u\n");
    write(xdgMime,
          "#!/bin/sh\n"
          "[ \"$*\" = 'query default x-scheme-handler/korvidtest' ] || exit 1\n"
          "printf 'org.example.'\n"
          "printf 'Handler.desktop\\nsecond line\\n'\n");
    fs::permissions(xdgMime, fs::perms::owner_all);
    XdgWorkspace workspace({data}, xdgMime);
    const auto url = URL::parse("korvidtest://open/this");
    ASSERT_TRUE(url);
    ASSERT_EQ(workspace.applicationToOpen(*url).value_or(DesktopEntry{}).name, "Example Handler")
        << "the handler is found without interruptions";

    for (const int times : {1, 3}) {
        SCOPED_TRACE(times);
        std::optional<DesktopEntry> handler;
        int interruptions = 0;
        {
            InterruptedPolls interrupted(times);
            handler = workspace.applicationToOpen(*url);
            interruptions = interrupted.interruptions();
        }
        EXPECT_GE(interruptions, 2 * times) << "the waits for the answer were interrupted";
        ASSERT_TRUE(handler);
        EXPECT_EQ(handler->id, "org.example.Handler");
        EXPECT_EQ(handler->name, "Example Handler");
    }
}

}  // namespace
