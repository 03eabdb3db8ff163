// The quick section's views over a quick store in a temporary folder: tiles,
// the grid, the header's tools, the link field, and PNGs for a look (in
// <temp>/quick-png/). One test launches a real desktop entry through gio.

#include "Platform/Fake/FakeBookmarks.h"
#include "Platform/Fake/FakeFilePanels.h"
#include "Platform/Fake/FakeInputGrab.h"
#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/XdgWorkspace.h"
#include "Platform/Qt/QtWorkspace.h"
#include "Services/Island/IslandCommands.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Permissions/Permissions.h"
#include "Services/Quick/CleanModeController.h"
#include "Services/Quick/QuickService.h"
#include "tests/Support/TempFolder.h"
#include "tests/TestComponents.h"

#include "Features/Quick/QuickGrid.h"
#include "UI/Components/IconButton.h"

#include "Features/Quick/QuickGrid.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QScrollArea>
#include <QKeyEvent>
#include <QToolTip>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class QuickGridTest : public ::testing::Test {
protected:
    QuickGridTest() {
        TempFolder::write(folder / "quick.json", "[]");
        access.accessibilityAccess = SessionAccess::granted;
    }

    std::unique_ptr<QuickService> make(Workspace& space) {
        return std::make_unique<QuickService>(QuickService::Backends{queue, bookmarks, space, &panels,
                                                                     folder / "quick.json", folder / "home",
                                                                     folder / "apps", folder / "home/user-dirs.dirs"});
    }
    QImage look(QWidget& widget, QSize size, const QString& name) {
        widget.resize(size);
        widget.show();
        QApplication::processEvents();
        const QImage image = RenderSupport::render(widget, Qt::black, 2);
        const QString pictures = QDir::temp().filePath("quick-png");
        QDir().mkpath(pictures);
        image.save(pictures + "/" + name + ".png");
        return image;
    }

    TempFolder folder{"quick-views"};
    VirtualMainQueue queue;
    FakeBookmarks bookmarks;
    FakeWorkspace workspace;
    FakeFilePanels panels;
    // Clean mode over a fake grab, with the accessibility access it needs to start.
    FakePrivacyAccess access;
    FakeUserDefaults permissionDefaults;
    Permissions permissions{access, permissionDefaults, queue};
    FakeInputGrab grab;
    CleanModeController cleanMode{queue, grab, permissions};
};

TEST_F(QuickGridTest, TheFullViewWrapsTilesInTheGridAndTheExpandedViewKeepsOneRow) {
    auto quick = make(workspace);
    fs::create_directories(folder / "home/Projects");
    TempFolder::write(folder / "home/Report.pdf", "%PDF");
    quick->pin({folder / "home/Projects", folder / "home/Report.pdf"});
    for (const char* link : {"https://example.com", "https://docs.example.org/guide", "www.news.example.net",
                             "https://a.example.com", "https://b.example.com"})
        quick->addLink(link);
    ASSERT_EQ(quick->items().value().size(), 7u);

    QuickGrid full(*quick, false);
    look(full, {400, 200}, "full-grid");
    auto tiles = full.tiles();
    ASSERT_EQ(tiles.size(), 7u);
    EXPECT_NE(full.screenshotButton(), nullptr);
    // Seven tiles 400 points wide: five columns, the second row holds two at the left.
    EXPECT_EQ(tiles[4]->pos().y(), tiles[0]->pos().y());
    EXPECT_EQ(tiles[5]->pos().x(), tiles[0]->pos().x());
    EXPECT_EQ(tiles[5]->pos().y(), tiles[0]->pos().y() + tiles[0]->height() + 6);
    EXPECT_EQ(tiles[6]->pos().x(), tiles[0]->pos().x() + 70);
    EXPECT_EQ(tiles[0]->toolTip(), QString::fromStdString((folder / "home/Projects").string()));
    EXPECT_EQ(tiles[2]->toolTip(), "https://example.com");

    QuickGrid compact(*quick, true);
    look(compact, {400, 70}, "expanded-row");
    EXPECT_EQ(compact.screenshotButton(), nullptr);
    EXPECT_EQ(compact.linkField(), nullptr);
    const auto row = compact.tiles();
    ASSERT_EQ(row.size(), 7u);
    // 400 points hold five whole tiles; the row shows no tile cut at its edge.
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(row[i]->pos().y(), row[0]->pos().y());
        EXPECT_EQ(row[i]->pos().x(), row[i - 1]->pos().x() + 64 + 6);
    }
    for (size_t i = 0; i < row.size(); ++i) EXPECT_EQ(row[i]->isVisible(), i < 5) << i;
    compact.resize(480, 70);
    EXPECT_TRUE(row[5]->isVisible());
    EXPECT_FALSE(row[6]->isVisible());
    EXPECT_LT(row[0]->height(), tiles[0]->height());  // 34-point icons in the row, 36 in the grid
}

TEST_F(QuickGridTest, TheMenuMovesAndUnpinsAndTheLinkFieldPinsOnReturn) {
    auto quick = make(workspace);
    QuickGrid full(*quick, false);
    look(full, {480, 200}, "full-empty");
    EXPECT_TRUE(full.tiles().empty());

    const auto pressReturn = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(full.linkField(), &press);
    };
    full.linkField()->setText("example.com");
    pressReturn();
    EXPECT_EQ(full.linkField()->text(), "example.com");  // not a link: kept, nothing pinned
    EXPECT_TRUE(quick->items().value().empty());
    full.linkField()->setText("www.example.com/start");
    pressReturn();
    EXPECT_EQ(full.linkField()->text(), "");
    quick->addLink("https://second.example.com");
    QApplication::processEvents();
    ASSERT_EQ(full.tiles().size(), 2u);
    EXPECT_EQ(full.tiles()[0]->item().title, "example.com/start");

    EXPECT_EQ(QuickTile::menuItems(), (QStringList{"Move Left", "Move Right", "Unpin"}));
    full.tiles()[0]->runMenuItem(0);  // already first
    QApplication::processEvents();
    EXPECT_EQ(full.tiles()[0]->item().title, "example.com/start");
    full.tiles()[0]->runMenuItem(1);
    QApplication::processEvents();
    EXPECT_EQ(full.tiles()[0]->item().title, "second.example.com");
    full.tiles()[0]->runMenuItem(2);
    QApplication::processEvents();
    ASSERT_EQ(full.tiles().size(), 1u);
    EXPECT_EQ(make(workspace)->items().value().size(), 1u);  // gone after a restart too
    look(full, {480, 200}, "full-one-link");
}

TEST_F(QuickGridTest, ToolsAndTilesCloseTheIslandFirstButTheScreenshotsFolderDoesNot) {
    int dismissed = 0;
    IslandCommands::shared().dismiss = [&] { ++dismissed; };
    auto quick = make(workspace);
    quick->addLink("https://example.com");
    fs::create_directories(folder / "home/Pictures/Screenshots");
    workspace.install(
        DesktopEntry{"org.gnome.Screenshot", folder / "apps/org.gnome.Screenshot.desktop", "Screenshot", "", "", ""});
    QuickGrid full(*quick, false);
    look(full, {480, 200}, "full-tools");

    full.folderButton()->click();
    EXPECT_EQ(dismissed, 0);
    EXPECT_EQ(workspace.openedFiles.back(), folder / "home/Pictures/Screenshots");
    full.screenshotButton()->click();
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(workspace.launchedApplications.back(), "org.gnome.Screenshot");
    full.tiles()[0]->openItem();
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(workspace.openedURLs.back(), "https://example.com");

    // An item without a target leaves the island open.
    QuickItem broken;
    broken.kind = QuickItem::Kind::link;
    broken.url = "mailto:someone@example.com";
    QuickTile tile(*quick, broken, 36);
    tile.openItem();
    EXPECT_EQ(dismissed, 2);
    IslandCommands::shared().dismiss = nullptr;
}

TEST_F(QuickGridTest, WithoutAScreenshotToolTheButtonSaysWhichItLooksFor) {
    int dismissed = 0;
    IslandCommands::shared().dismiss = [&] { ++dismissed; };
    auto quick = make(workspace);
    QuickGrid full(*quick, false);
    look(full, {480, 200}, "full-no-screenshot-tool");
    const QString missing =
        "No screenshot tool is installed. Install GNOME Screenshot, Spectacle or Xfce Screenshooter.";
    EXPECT_EQ(full.screenshotButton()->label(), missing);
    EXPECT_EQ(full.screenshotButton()->accessibleName(), missing);

    full.screenshotButton()->click();
    EXPECT_EQ(dismissed, 0) << "nothing started: the island stays open with the message";
    EXPECT_TRUE(workspace.launchedApplications.empty());
    EXPECT_EQ(QToolTip::text(), missing);
    QToolTip::hideText();

    // One installed since the view was made: the button starts it.
    workspace.install(
        DesktopEntry{"org.kde.spectacle", folder / "apps/org.kde.spectacle.desktop", "Spectacle", "", "", ""});
    full.screenshotButton()->click();
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(workspace.launchedApplications.back(), "org.kde.spectacle");
    EXPECT_EQ(full.screenshotButton()->label(), "Screenshot or Record…");
    IslandCommands::shared().dismiss = nullptr;
}

TEST_F(QuickGridTest, TheCleanButtonStartsTheCleanModeTheViewWasGiven) {
    auto quick = make(workspace);
    QuickGrid withClean(*quick, false, &cleanMode);
    withClean.cleanButton()->click();
    EXPECT_TRUE(cleanMode.active.value());
    EXPECT_TRUE(grab.isHeld());
    cleanMode.stop();

    QuickGrid without(*quick, false);
    without.cleanButton()->click();
    EXPECT_FALSE(cleanMode.active.value());
    EXPECT_EQ(grab.grabs, 1);
}

TEST_F(QuickGridTest, TheFocusedLinkFieldHoldsTheIslandOpenUntilItOrTheViewGoes) {
    auto quick = make(workspace);
    auto& interaction = IslandInteraction::shared();
    const int64_t before = interaction.count(CloseBlocker::textInput);
    QuickGrid full(*quick, false);
    look(full, {480, 200}, "full-focus");
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(full.linkField(), &in);
    EXPECT_EQ(interaction.count(CloseBlocker::textInput), before + 1);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(full.linkField(), &out);
    EXPECT_EQ(interaction.count(CloseBlocker::textInput), before);
    QApplication::sendEvent(full.linkField(), &in);
    full.hide();
    EXPECT_EQ(interaction.count(CloseBlocker::textInput), before);
}

TEST_F(QuickGridTest, ATileOfADesktopEntryLaunchesItThroughGio) {
    if (!TestComponents::findProgram("gio")) {
        if (TestComponents::inCI()) FAIL() << "gio is missing";
        GTEST_SKIP() << "gio is missing";
    }
    const fs::path marker = folder / "launched";
    TempFolder::write(folder / "apps/org.example.Touch.desktop",
                      "[Desktop Entry]\nType=Application\nName=Touch\nExec=touch " + marker.string() + "\n");
    XdgWorkspace applications({folder.path()});
    QtWorkspace real(applications);
    auto quick = make(real);
    quick->pin({folder / "apps/org.example.Touch.desktop"});
    QuickGrid full(*quick, false);
    look(full, {480, 200}, "full-entry");
    ASSERT_EQ(full.tiles().size(), 1u);
    EXPECT_EQ(full.tiles()[0]->item().title, "Touch");
    full.tiles()[0]->click();
    QElapsedTimer waited;
    waited.start();
    while (!fs::exists(marker) && waited.elapsed() < 20000) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(fs::exists(marker));
}

// The section as the island shows it, at every size: empty, and with more
// pinned folders, files and links than one row holds.
TEST_F(QuickGridTest, GalleryFitsEveryIslandSize) {
    auto quick = make(workspace);
    FeatureRegistry registry(FeatureRegistry::makeModules());
    QuickSectionViews::registerViews(registry, *quick, cleanMode);
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, folder / "support");
    LiveActivityCenter center(queue);
    SectionGallery gallery({registry, center, queue, settings, [this] { queue.runDue(); }});
    const auto shoot = [&](const std::string& name) { gallery.expectFits("quick", name); };
    shoot("quick-empty");
    fs::create_directories(folder / "home/Projects with a long folder name");
    TempFolder::write(folder / "home/Quarterly report for the board.pdf", "%PDF");
    TempFolder::write(folder / "home/notes.txt", "notes");
    quick->pin({folder / "home/Projects with a long folder name", folder / "home/Quarterly report for the board.pdf",
                folder / "home/notes.txt"});
    for (const char* link :
         {"https://example.com", "https://docs.example.org/guide/getting-started", "www.news.example.net",
          "https://a.example.com", "https://b.example.com", "https://calendar.example.org", "https://mail.example.org",
          "https://wiki.example.org/Main_Page"})
        quick->addLink(link);
    QApplication::processEvents();
    shoot("quick-many");
}

}  // namespace
