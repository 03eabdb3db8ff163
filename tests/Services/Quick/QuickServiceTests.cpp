#include "Services/Quick/QuickService.h"

#include "Platform/Fake/FakeBookmarks.h"
#include "Platform/Fake/FakeFilePanels.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/IslandInteraction.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class QuickServiceTest : public ::testing::Test {
protected:
    QuickServiceTest() { fs::create_directories(folder / "home"); }

    std::unique_ptr<QuickService> make() {
        return std::make_unique<QuickService>(QuickService::Backends{queue, bookmarks, workspace, &panels, file,
                                                                     folder / "home", folder / "apps",
                                                                     folder / "home/.config/user-dirs.dirs"});
    }
    void installApp(const std::string& id, const std::string& name) {
        workspace.install(DesktopEntry{id, folder / "apps" / (id + ".desktop"), name, "", "", ""});
    }
    static std::vector<std::string> titles(const QuickService& quick) {
        std::vector<std::string> out;
        for (const auto& item : quick.items().value()) out.push_back(item.title);
        return out;
    }
    nlohmann::json stored() const { return nlohmann::json::parse(TempFolder::read(file)); }

    TempFolder folder{"quick"};
    fs::path file = folder / "support" / "quick.json";
    VirtualMainQueue queue;
    FakeBookmarks bookmarks;
    FakeWorkspace workspace;
    FakeFilePanels panels;
};

TEST_F(QuickServiceTest, WithoutAListTheFirstInstalledOfEachDefaultAndNothingWritten) {
    installApp("gnome-system-monitor", "System Monitor");
    installApp("org.kde.konsole", "Konsole");
    installApp("org.gnome.Terminal", "Terminal");
    auto quick = make();
    EXPECT_EQ(titles(*quick), (std::vector<std::string>{"System Monitor", "Terminal"}));
    EXPECT_EQ(quick->items().value()[1].path, (folder / "apps/org.gnome.Terminal.desktop").string());
    EXPECT_TRUE(quick->items().value()[1].bookmark);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(QuickServiceTest, AnEmptyListStaysEmptyAndABadOneGivesTheDefaultsAndIsMovedAsideAtTheFirstChange) {
    installApp("org.gnome.Settings", "Settings");
    TempFolder::write(file, "[]");
    EXPECT_TRUE(make()->items().value().empty());

    const std::string bad = R"([{"id":"5B9E4B0C-2D0F-4C7E-9E59-4A7D8C1E2F30","kind":"folder","title":"x"}])";
    TempFolder::write(file, bad);
    auto quick = make();
    EXPECT_EQ(titles(*quick), std::vector<std::string>{"Settings"});
    EXPECT_EQ(TempFolder::read(file), bad);
    LogCapture log;
    ASSERT_TRUE(quick->addLink("https://example.com"));
    const fs::path aside =
        folder / "support" /
        ("quick.json.unreadable-" + std::to_string(static_cast<int64_t>(queue.now().secondsSince1970)));
    EXPECT_EQ(TempFolder::read(aside), bad);
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_FALSE(log.messages("app").empty());
}

TEST_F(QuickServiceTest, AddLinkNormalisesWebLinksAndRefusesTheRest) {
    TempFolder::write(file, "[]");
    auto quick = make();
    EXPECT_TRUE(quick->addLink("  www.example.com/docs/start \n"));
    const auto& link = quick->items().value().back();
    EXPECT_EQ(link.kind, QuickItem::Kind::link);
    EXPECT_EQ(link.url, "https://www.example.com/docs/start");
    EXPECT_EQ(link.title, "example.com/docs/start");
    EXPECT_FALSE(link.path);
    EXPECT_FALSE(link.bookmark);
    EXPECT_TRUE(quick->addLink("www.example.com/docs/start"));  // links may repeat
    EXPECT_EQ(quick->items().value().size(), 2u);
    const std::string written = TempFolder::read(file);

    for (const char* text : {"www.exa mple.com", "ftp://example.com/file", "example.com", "javascript:alert(1)", ""})
        EXPECT_FALSE(quick->addLink(text)) << text;
    EXPECT_EQ(quick->items().value().size(), 2u);
    EXPECT_EQ(TempFolder::read(file), written);
}

TEST_F(QuickServiceTest, AddFilesPinsEntriesByNameOthersByFileNameAndSkipsPinnedPaths) {
    TempFolder::write(file, "[]");
    TempFolder::write(folder / "apps/org.example.Tool.desktop",
                      "[Desktop Entry]\nType=Application\nName=Example Tool\nExec=true\n");
    TempFolder::write(folder / "home/Report.pdf", "%PDF");
    fs::create_directories(folder / "home/Projects.APP");
    auto quick = make();

    bool heldWhileShown = false;
    panels.whileShown = [&] { heldWhileShown = IslandInteraction::shared().count(CloseBlocker::popover) > 0; };
    panels.openAnswer = {folder / "apps/org.example.Tool.desktop", folder / "home/Report.pdf",
                         folder / "home/Projects.APP", folder / "home/Report.pdf"};
    quick->addFiles();
    EXPECT_TRUE(heldWhileShown);
    EXPECT_EQ(panels.lastFolder, folder / "apps");
    EXPECT_EQ(panels.lastPrompt, "Add");
    EXPECT_EQ(titles(*quick), (std::vector<std::string>{"Example Tool", "Report.pdf", "Projects.APP"}));
    ASSERT_EQ(stored().size(), 3u);

    // Choosing pinned paths only adds nothing, yet saves.
    fs::remove(file);
    panels.openAnswer = {folder / "home/Report.pdf"};
    quick->addFiles();
    EXPECT_EQ(quick->items().value().size(), 3u);
    EXPECT_TRUE(fs::exists(file));

    // Cancelled: nothing written.
    fs::remove(file);
    panels.openAnswer.clear();
    quick->addFiles();
    EXPECT_FALSE(fs::exists(file));

    // A bookmark that cannot be made leaves the item without one.
    bookmarks.refuse(folder / "home/other.txt");
    quick->pin({folder / "home/other.txt"});
    EXPECT_FALSE(quick->items().value().back().bookmark);
    EXPECT_FALSE(stored().back().contains("bookmark"));
}

TEST_F(QuickServiceTest, MoveAndUnpinSaveAndSurviveARestart) {
    TempFolder::write(file, "[]");
    auto quick = make();
    for (const char* link : {"https://a.example.com", "https://b.example.com", "https://c.example.com"})
        quick->addLink(link);
    const auto items = quick->items().value();

    fs::remove(file);
    quick->move(items[0], -1);
    EXPECT_EQ(quick->items().value(), items);
    EXPECT_TRUE(fs::exists(file));  // rewritten though nothing changed
    quick->move(items[1], 1);
    EXPECT_EQ(titles(*quick), (std::vector<std::string>{"a.example.com", "c.example.com", "b.example.com"}));

    // Unpinning removes every item with the id.
    QuickItem twin = items[1];
    twin.title = "twin";
    nlohmann::json list = stored();
    list.push_back(twin.toJson());
    TempFolder::write(file, list.dump());
    quick = make();
    ASSERT_EQ(quick->items().value().size(), 4u);
    quick->unpin(items[1]);
    EXPECT_EQ(titles(*make()), (std::vector<std::string>{"a.example.com", "c.example.com"}));
}

TEST_F(QuickServiceTest, OpeningLaunchesEntriesOpensFilesAndOnlyWebLinks) {
    TempFolder::write(folder / "apps/org.example.Tool.desktop", "[Desktop Entry]\nName=Tool\nExec=true\n");
    TempFolder::write(folder / "home/doc.txt", "x");
    TempFolder::write(file, "[]");
    auto quick = make();
    quick->pin({folder / "apps/org.example.Tool.desktop", folder / "home/doc.txt"});
    quick->addLink("https://example.com/x");
    auto items = quick->items().value();

    EXPECT_TRUE(quick->open(items[0]));
    EXPECT_EQ(workspace.launchedApplications, std::vector<std::string>{"org.example.Tool"});
    EXPECT_TRUE(quick->open(items[1]));
    EXPECT_EQ(workspace.openedFiles, std::vector<fs::path>{folder / "home/doc.txt"});
    EXPECT_TRUE(quick->open(items[2]));
    EXPECT_EQ(workspace.openedURLs, std::vector<std::string>{"https://example.com/x"});

    // A bookmark that no longer resolves falls back to the path; one that moved follows the file.
    bookmarks.breakBookmark(folder / "home/doc.txt");
    EXPECT_EQ(quick->targetPath(items[1]), folder / "home/doc.txt");
    bookmarks.move(folder / "apps/org.example.Tool.desktop", folder / "moved.desktop");
    EXPECT_EQ(quick->targetPath(items[0]), folder / "moved.desktop");

    // Links of other schemes (a hand-edited quick.json) and items without a target do nothing.
    QuickItem script = items[2];
    script.url = "file:///etc/passwd";
    EXPECT_FALSE(quick->hasTarget(script));
    EXPECT_FALSE(quick->open(script));
    QuickItem empty = items[1];
    empty.bookmark.reset();
    empty.path.reset();
    EXPECT_FALSE(quick->open(empty));
    EXPECT_EQ(workspace.openedURLs.size(), 1u);
    EXPECT_EQ(workspace.openedFiles.size(), 1u);
}

TEST_F(QuickServiceTest, ScreenshotsFolderIsTheFirstThatExistsAndTheToolTheFirstInstalled) {
    TempFolder::write(file, "[]");
    auto quick = make();
    EXPECT_FALSE(quick->screenshotsFolder());
    EXPECT_FALSE(quick->openScreenshotsFolder());
    EXPECT_TRUE(workspace.openedFiles.empty());

    fs::create_directories(folder / "home/Desktop");
    EXPECT_EQ(quick->screenshotsFolder(), folder / "home/Desktop");
    fs::create_directories(folder / "home/Pictures");
    EXPECT_EQ(quick->screenshotsFolder(), folder / "home/Pictures");
    TempFolder::write(folder / "home/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    fs::create_directories(folder / "home/Bilder/Screenshots");
    EXPECT_EQ(quick->screenshotsFolder(), folder / "home/Bilder/Screenshots");
    EXPECT_TRUE(quick->openScreenshotsFolder());
    EXPECT_EQ(workspace.openedFiles.back(), folder / "home/Bilder/Screenshots");

    EXPECT_FALSE(quick->openScreenshotTool());
    installApp("org.kde.spectacle", "Spectacle");
    installApp("gnome-screenshot", "Screenshot");
    EXPECT_TRUE(quick->openScreenshotTool());
    EXPECT_EQ(workspace.launchedApplications.back(), "gnome-screenshot");
}

}  // namespace
