// The shelf menu's Share submenu as a real menu: each application it offers
// shows the icon its desktop entry names, found in the icon theme or read
// from the file the entry gives.

// The services come before any Qt header (Qt's "slots" macro).
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakeShareTargets.h"
#include "Services/Shelf/ShelfMenu.h"
#include "tests/Services/Shelf/ShelfTestSupport.h"
#include "tests/UI/RenderSupport.h"

#include "Features/Shelf/ShelfMenuView.h"
#include "UI/Components/ContextMenu.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ShelfTesting;

// A square PNG of one colour at `path`.
void writeIcon(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

TEST(ShelfMenuView, ShareShowsEachApplicationsOwnIcon) {
    // An icon theme of the test's own with one application icon in it.
    ShelfTesting::TempFolder icons;
    writeFile(icons / "KorvidTest/index.theme",
              "[Icon Theme]\nName=KorvidTest\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    writeIcon(icons / "KorvidTest/48x48/apps/org.example.Viewer.png");
    writeIcon(icons / "pixmaps/editor.png");
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({QString::fromStdString(icons.path().string())});
    QIcon::setThemeName(QStringLiteral("KorvidTest"));

    ShelfFixture fixture;
    FakePasteboard pasteboard;
    FakeShareTargets share;
    share.applications = {
        DesktopEntry{"org.example.Viewer", "/usr/share/applications/org.example.Viewer.desktop", "Viewer",
                     "org.example.Viewer", "", ""},
        DesktopEntry{"editor", "/usr/share/applications/editor.desktop", "Editor",
                     (icons / "pixmaps/editor.png").string(), "", ""},
        DesktopEntry{"bare", "/usr/share/applications/bare.desktop", "Bare", "not-in-any-theme", "", ""},
    };
    const ShelfItem photo = fixture.service().fileItem(writeFile(fixture.files / "photo.png"));
    const std::unique_ptr<QMenu> menu(
        ShelfMenuView::make(ShelfMenu::make({photo}, {fixture.service(), pasteboard, fixture.workspace, share, {}})));

    QMenu* sharing = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Share\u2026")) sharing = action->menu();
    ASSERT_TRUE(sharing);
    const auto icon = [&](const QString& title) {
        for (QAction* action : sharing->actions())
            if (action->text() == title) return action->icon();
        ADD_FAILURE() << title.toStdString() << " is not offered";
        return QIcon();
    };
    EXPECT_FALSE(icon(QStringLiteral("Viewer")).pixmap(16, 16).isNull()) << "a theme name, found in the theme";
    EXPECT_FALSE(icon(QStringLiteral("Editor")).pixmap(16, 16).isNull()) << "a path, read from its file";
    EXPECT_TRUE(icon(QStringLiteral("Bare")).pixmap(16, 16).isNull()) << "an icon nowhere to be found: none";
    sharing->adjustSize();
    RenderSupport::save(sharing->grab().toImage(), "shelf-share-menu");

    QIcon::setThemeName(oldTheme);
    QIcon::setThemeSearchPaths(oldPaths);
    fixture.service().waitForBackgroundWork();
}

}  // namespace
