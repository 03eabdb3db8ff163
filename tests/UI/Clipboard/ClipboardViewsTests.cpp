// The clipboard section's views over a clipboard service with a fake
// clipboard: what the rows and the two views show, what keys and clicks do,
// and PNGs for a look (in <temp>/clipboard-png/).

#include "Features/Clipboard/ClipboardViews.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/MainQueue.h"
#include "Island/WidgetView.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandCommands.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Permissions/Permissions.h"
#include "UI/Components/EmptyStateView.h"
#include "UI/Components/IconButton.h"
#include "UI/Components/ToolbarTextButton.h"
#include "tests/Services/Clipboard/ClipboardTestSupport.h"
#include "Services/Island/LiveActivityCenter.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>

#include <gtest/gtest.h>

// Keeps this source's names apart from those of the sources compiled with it (cmake/KorvidTargets.cmake).
namespace ClipboardViewsTests {

namespace {

using namespace ClipboardTesting;

class ClipboardViewsTest : public ::testing::Test {
protected:
    ClipboardViewsTest() {
        // Relative dates in English whatever the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        DesktopEntry editor;
        editor.id = "org.example.FixtureEditor";
        editor.name = "Fixture Editor.app";
        fixture.shelf.workspace.install(editor);
        IslandCommands::shared().dismiss = [this] { ++dismissals; };
        fixture.service->start();
    }
    ~ClipboardViewsTest() override { IslandCommands::shared().dismiss = nullptr; }

    QImage look(QWidget& widget, QSize size, const QString& name) {
        widget.resize(size);
        widget.show();
        settle();
        const QImage image = RenderSupport::render(widget, Qt::black, 2);
        const QString folder = QDir::temp().filePath("clipboard-png");
        QDir().mkpath(folder);
        image.save(folder + "/" + name + ".png");
        return image;
    }
    static void settle() { QApplication::processEvents(); }
    static void key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
        settle();
    }
    static QStringList titles(const std::vector<ClipboardRow*>& rows) {
        QStringList out;
        for (auto* row : rows) out << row->titleText();
        return out;
    }

    ClipboardFixture fixture;
    ScopedShared<MainQueue> queueShared{fixture.shelf.queue};
    ScopedShared<SettingsStore> settingsShared{fixture.shelf.settings};
    int dismissals = 0;
};

TEST_F(ClipboardViewsTest, RowTitlesAndSubtitlesByKind) {
    const Date now = fixture.shelf.queue.now();
    struct Case {
        ClipboardEntry::Kind kind;
        std::optional<std::string> text;
        std::optional<std::vector<std::string>> paths;
        std::optional<std::string> source;
        double age;
        QString title;
        QString subtitle;
    };
    const std::vector<Case> cases{
        {ClipboardEntry::Kind::text,
         "  two\n\nlines  ",
         {},
         "org.example.FixtureEditor",
         300,
         "two lines",
         "Fixture Editor \u00b7 5 minutes ago"},
        {ClipboardEntry::Kind::link,
         "https://example.org",
         {},
         "not.installed",
         7200,
         "https://example.org",
         "2 hours ago"},
        {ClipboardEntry::Kind::image, {}, {}, {}, 86400, "Image", "yesterday"},
        {ClipboardEntry::Kind::files, {}, std::vector<std::string>{"/tmp/x/a.txt"}, {}, 0, "a.txt", "now"},
        {ClipboardEntry::Kind::files,
         {},
         std::vector<std::string>{"/a/a.txt", "/b/b.txt", "/c/c.txt"},
         {},
         0,
         "3 files \u2014 a.txt, b.txt, c.txt",
         "now"},
        {ClipboardEntry::Kind::files, {}, {}, {}, 0, "0 files \u2014 ", "now"},
    };
    for (const auto& c : cases) {
        ClipboardEntry entry;
        entry.kind = c.kind;
        entry.text = c.text;
        entry.filePaths = c.paths;
        entry.sourceBundleID = c.source;
        entry.copiedAt = now.adding(-c.age);
        EXPECT_EQ(ClipboardRow::title(entry), c.title);
        EXPECT_EQ(ClipboardRow::subtitle(entry, now, fixture.shelf.workspace), c.subtitle) << c.title.toStdString();
    }
}

TEST_F(ClipboardViewsTest, EmptyHistoryAndSearchesThatFindNothing) {
    ClipboardExpandedView expanded(*fixture.service, fixture.shelf.workspace);
    look(expanded, {420, 80}, "expanded-empty");
    ASSERT_NE(expanded.emptyState(), nullptr);
    EXPECT_EQ(expanded.emptyState()->title(), "Nothing copied yet");

    ClipboardFullView full(*fixture.service, fixture.shelf.workspace);
    look(full, {520, 260}, "full-empty");
    ASSERT_NE(full.emptyState(), nullptr);
    EXPECT_EQ(full.emptyState()->title(), "Nothing copied yet");
    // The raw query decides: blanks over an empty history searched and found nothing.
    full.searchField()->setText("   ");
    settle();
    ASSERT_NE(full.emptyState(), nullptr);
    EXPECT_EQ(full.emptyState()->title(), "No matches");
    EXPECT_EQ(full.emptyState()->message(), "Try a different search");

    fixture.copiedText("alpha");
    settle();
    full.searchField()->setText("zzz");
    settle();
    EXPECT_EQ(full.emptyState()->title(), "No matches");
    full.searchField()->clear();
    settle();
    EXPECT_EQ(full.emptyState(), nullptr);
    ASSERT_EQ(full.rows().size(), 1u);
    EXPECT_TRUE(full.rows()[0]->isHighlighted());
}

TEST_F(ClipboardViewsTest, ExpandedViewShowsTheTwoNewestInStoredOrderWhileTheFullViewListsPinnedFirst) {
    fixture.copiedText("oldest");
    fixture.copiedText("middle");
    fixture.copiedText("newest");
    fixture.service->togglePin(fixture.entries().back());
    settle();
    ClipboardExpandedView expanded(*fixture.service, fixture.shelf.workspace);
    look(expanded, {420, 80}, "expanded-two");
    EXPECT_EQ(titles(expanded.rows()), (QStringList{"newest", "middle"}));
    for (auto* row : expanded.rows()) EXPECT_FALSE(row->isHighlighted());

    ClipboardFullView full(*fixture.service, fixture.shelf.workspace);
    look(full, {520, 260}, "full-list");
    EXPECT_EQ(titles(full.rows()), (QStringList{"oldest", "newest", "middle"}));
    // The pinned row shows its pin without hovering; the others do not.
    EXPECT_TRUE(full.rows()[0]->pinButton()->isVisibleTo(full.rows()[0]));
    EXPECT_EQ(full.rows()[0]->pinButton()->label(), "Unpin");
    EXPECT_FALSE(full.rows()[1]->pinButton()->isVisibleTo(full.rows()[1]));
}

// A list longer than the view scrolls; its rows keep the height they have in
// a short list, so the highlight keeps its room round the title and the time.
TEST_F(ClipboardViewsTest, RowsKeepTheirHeightWhenTheListIsLongerThanTheView) {
    fixture.copiedText("only one");
    settle();
    ClipboardFullView shortList(*fixture.service, fixture.shelf.workspace);
    // The second look finds the rows the history's first announcement built laid out.
    look(shortList, {520, 260}, "full-short-list");
    look(shortList, {520, 260}, "full-short-list");
    ASSERT_EQ(shortList.rows().size(), 1u);
    const int height = shortList.rows()[0]->height();
    EXPECT_EQ(height, shortList.rows()[0]->sizeHint().height());

    for (int i = 0; i < 20; ++i) fixture.copiedText("entry " + std::to_string(i));
    settle();
    ClipboardFullView longList(*fixture.service, fixture.shelf.workspace);
    look(longList, {520, 260}, "full-long-list");
    look(longList, {520, 260}, "full-long-list");
    ASSERT_GT(longList.rows().size(), 8u);
    for (ClipboardRow* row : longList.rows()) EXPECT_EQ(row->height(), height) << row->titleText().toStdString();
}

TEST_F(ClipboardViewsTest, OpeningTheFullViewAndTypingFoldsNoEntry) {
    fixture.copiedText("Grüße aus Köln");
    fixture.copiedText("alpha");
    fixture.copiedText("Résumé");
    settle();
    const std::int64_t folds = fixture.service->searchFoldCount();
    EXPECT_EQ(folds, 3);

    for (int opening = 0; opening < 2; ++opening) {
        ClipboardFullView full(*fixture.service, fixture.shelf.workspace);
        look(full, {520, 260}, "full-typed");
        full.searchField()->setText("k");
        settle();
        full.searchField()->setText("KÖ");
        settle();
        // Rows of earlier results go at the event loop's next turn: let them go before the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        look(full, {520, 260}, "full-typed");
        EXPECT_EQ(titles(full.rows()), (QStringList{"Grüße aus Köln"}));
        full.searchField()->setText("resume");
        settle();
        EXPECT_EQ(titles(full.rows()), (QStringList{"Résumé"}));
    }
    EXPECT_EQ(fixture.service->searchFoldCount(), folds);
    // A new entry is folded once, when it arrives.
    fixture.copiedText("Köln again");
    settle();
    ClipboardFullView full(*fixture.service, fixture.shelf.workspace);
    full.searchField()->setText("koln");
    settle();
    EXPECT_EQ(titles(full.rows()), (QStringList{"Köln again", "Grüße aus Köln"}));
    EXPECT_EQ(fixture.service->searchFoldCount(), folds + 1);
}

TEST_F(ClipboardViewsTest, ArrowsMoveWithinTheResultsAndReturnChoosesTheHighlightedEntry) {
    fixture.copiedText("one");
    fixture.copiedText("two");
    fixture.copiedText("three");
    settle();
    ClipboardFullView full(*fixture.service, fixture.shelf.workspace);
    look(full, {520, 260}, "full-keys");
    QWidget* field = full.searchField();

    key(field, Qt::Key_Up);
    EXPECT_EQ(full.highlighted(), 0);
    key(field, Qt::Key_Down);
    key(field, Qt::Key_Down);
    key(field, Qt::Key_Down);
    EXPECT_EQ(full.highlighted(), 2);
    EXPECT_TRUE(full.rows()[2]->isHighlighted());
    EXPECT_FALSE(full.rows()[0]->isHighlighted());
    look(full, {520, 260}, "full-highlight");

    // Typing sends the highlight back to the first result.
    full.searchField()->setText("t");
    settle();
    EXPECT_EQ(full.highlighted(), 0);
    key(field, Qt::Key_Down);
    EXPECT_EQ(full.highlighted(), 1);

    // Option+Return (Alt here) chooses as plain text: a link keeps only its string.
    key(field, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(fixture.pasteboard.contents().text, std::optional<std::string>("two"));
    settle();
    EXPECT_EQ(fixture.entries().front().text, std::optional<std::string>("two"));

    // No results: arrows pass on, Return does nothing.
    full.searchField()->setText("nothing like it");
    settle();
    EXPECT_FALSE(full.move(1));
    key(field, Qt::Key_Return);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ClipboardViewsTest, ClickAndReturnPasteAlikeOnlyWhenDirectPasteIsOnAndAllowed) {
    fixture.copiedText("hello");
    settle();
    // `allowed` is the service's answer to whether synthetic keys may be posted
    // (the permission and the keystrokes' trust). The accessibility permission
    // is granted, as on an X11 desktop, and the fake keystrokes would post: only
    // the service's answer may keep a paste back.
    FakePrivacyAccess access;
    access.accessibilityAccess = SessionAccess::granted;
    Permissions permissions{access, fixture.shelf.defaults, fixture.shelf.queue};
    struct Case {
        bool directPaste, allowed, pasted;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direct paste " << c.directPaste << ", allowed " << c.allowed);
        fixture.shelf.settings.clipboardDirectPaste.set(c.directPaste);
        fixture.pasteAllowed = c.allowed;
        ClipboardFullView full(*fixture.service, fixture.shelf.workspace);
        look(full, {520, 260}, "full-click");
        ASSERT_EQ(full.rows().size(), 1u);

        fixture.keystrokes.posted.clear();
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 10), QPointF(20, 10), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(full.rows()[0], &release);
        fixture.shelf.queue.advance(1.0);
        settle();
        const auto clicked = fixture.keystrokes.posted;
        EXPECT_EQ(fixture.pasteboard.contents().text, std::optional<std::string>("hello"));

        fixture.keystrokes.posted.clear();
        key(full.searchField(), Qt::Key_Return);
        fixture.shelf.queue.advance(1.0);
        settle();
        EXPECT_EQ(fixture.keystrokes.posted, clicked);
        EXPECT_EQ(clicked.size(), c.pasted ? 1u : 0u);
    }
    EXPECT_EQ(dismissals, 8);
}

TEST_F(ClipboardViewsTest, ClickPastesNothingWhenTheCopyFailed) {
    PasteboardContents image;
    image.png = bytes("not really a png");
    fixture.copied(image);
    settle();
    // The image file goes away: copying the image back fails.
    std::filesystem::remove_all(fixture.service->imageFolder());
    fixture.shelf.settings.clipboardDirectPaste.set(true);

    ClipboardFullView full(*fixture.service, fixture.shelf.workspace);
    ASSERT_EQ(full.rows().size(), 1u);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 10), QPointF(20, 10), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(full.rows()[0], &release);
    fixture.shelf.queue.advance(1.0);
    settle();
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(fixture.keystrokes.posted.empty());
}

TEST_F(ClipboardViewsTest, ContextMenuOffersPlainTextOnlyForTextAndRunsItsItems) {
    fixture.copiedText("https://example.org");
    PasteboardContents files;
    files.urls = {URL::fileURL("/tmp/a.txt")};
    fixture.copied(files);
    settle();
    const auto& entries = fixture.entries();
    EXPECT_EQ(ClipboardRow::menuItems(entries[1]),
              (QStringList{"Paste", "Paste as Plain Text", "Copy", "Add to Shelf", "Pin", "Delete"}));
    EXPECT_EQ(ClipboardRow::menuItems(entries[0]), (QStringList{"Paste", "Copy", "Add to Shelf", "Pin", "Delete"}));

    ClipboardFullView full(*fixture.service, fixture.shelf.workspace);
    look(full, {520, 260}, "full-menu");
    ClipboardRow* link = full.rows()[1];
    link->runMenuItem("Copy");
    EXPECT_EQ(dismissals, 0);  // the island stays open
    EXPECT_EQ(fixture.pasteboard.contents().text, std::optional<std::string>("https://example.org"));
    settle();
    full.rows()[0]->runMenuItem("Pin");
    settle();
    EXPECT_TRUE(fixture.entries()[0].isPinned);
    full.rows()[1]->runMenuItem("Delete");
    settle();
    EXPECT_EQ(fixture.entries().size(), 1u);
}

TEST_F(ClipboardViewsTest, PauseShowsTheLabelAndClearKeepsPinnedRows) {
    fixture.copiedText("keep me");
    fixture.copiedText("drop me");
    fixture.service->togglePin(fixture.entries().back());
    settle();
    ClipboardFullView full(*fixture.service, fixture.shelf.workspace);
    look(full, {520, 260}, "full-unpaused");
    EXPECT_FALSE(full.pausedLabel()->isVisibleTo(&full));
    EXPECT_EQ(full.pauseButton()->text(), "Pause");
    full.pauseButton()->click();
    settle();
    EXPECT_TRUE(fixture.shelf.settings.clipboardPaused.value());
    EXPECT_TRUE(full.pausedLabel()->isVisibleTo(&full));
    EXPECT_EQ(full.pauseButton()->text(), "Resume");
    look(full, {520, 260}, "full-paused");

    full.clearButton()->click();
    settle();
    EXPECT_EQ(titles(full.rows()), (QStringList{"keep me"}));
}

TEST_F(ClipboardViewsTest, TheHotKeyFocusesTheSearchWhichHoldsTheIslandOpenUntilTheViewGoes) {
    IslandInteraction& interaction = IslandInteraction::shared();
    const auto held = interaction.count(CloseBlocker::textInput);
    auto full = std::make_unique<ClipboardFullView>(*fixture.service, fixture.shelf.workspace);
    look(*full, {520, 260}, "full-focus");
    full->activateWindow();
    fixture.service->requestSearchFocus();
    settle();
    ASSERT_TRUE(full->searchField()->hasFocus() || full->searchField()->holdsIslandOpen());
    EXPECT_EQ(interaction.count(CloseBlocker::textInput), held + 1);
    full.reset();
    EXPECT_EQ(interaction.count(CloseBlocker::textInput), held);
}

TEST_F(ClipboardViewsTest, AFullViewMadeJustAfterTheHotKeysRequestStillFocusesTheSearch) {
    // The hot key opens the section and asks for the focus at once; the island
    // makes the view on a later turn of the queue.
    FeatureRegistry registry(FeatureRegistry::makeModules());
    ClipboardViews::registerViews(registry, *fixture.service, fixture.shelf.workspace);
    // The island's window, with the focus on another field of it.
    QWidget window;
    auto* other = new QLineEdit(&window);
    window.resize(520, 300);
    window.show();
    window.activateWindow();
    other->setFocus();
    settle();
    const auto fullView = [&] {
        auto view = registry.module("clipboard")->fullView();
        auto* widget = static_cast<ClipboardFullView*>(dynamic_cast<WidgetView&>(*view).widget());
        widget->setParent(&window);
        widget->setGeometry(0, 40, 520, 260);
        widget->show();
        settle();
        return std::make_pair(std::move(view), widget);
    };
    const auto focused = [](ClipboardFullView* view) { return view->searchField()->hasFocus(); };
    fixture.service->requestSearchFocus();
    auto [first, firstView] = fullView();
    EXPECT_TRUE(focused(firstView)) << "the request made before the view was lost";
    first.reset();
    other->setFocus();

    // Taken once: the section opened again later by hand leaves the focus alone.
    auto [second, secondView] = fullView();
    EXPECT_FALSE(focused(secondView));
    fixture.service->requestSearchFocus();
    settle();
    EXPECT_TRUE(focused(secondView));
}

// The section as the island shows it, at every size, with a full history of
// texts, links, files and a picture, two of them pinned.
TEST_F(ClipboardViewsTest, GalleryFitsEveryIslandSize) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    ClipboardViews::registerViews(registry, *fixture.service, fixture.shelf.workspace);
    LiveActivityCenter center(fixture.shelf.queue);
    SectionGallery gallery({registry, center, fixture.shelf.queue, fixture.shelf.settings, [] { settle(); }});
    const auto shoot = [&](const std::string& name) { gallery.expectFits("clipboard", name); };

    shoot("clipboard-empty");
    for (int i = 0; i < 12; ++i) {
        fixture.copiedText("Meeting notes " + std::to_string(i) +
                           ": the quarterly review moves to Thursday at 14:00 in the large room on the third floor, "
                           "bring the printed figures");
        PasteboardContents link;
        link.urls = {
            *URL::parse("https://example.org/a/very/long/path/to/an/article-about-islands-" + std::to_string(i))};
        fixture.copied(link, "firefox");
        PasteboardContents files;
        files.urls = {URL::fileURL("/home/user/Documents/Quarterly report " + std::to_string(i) + ".pdf"),
                      URL::fileURL("/home/user/Pictures/Holiday photo with a long name.jpg")};
        fixture.copied(files, "org.gnome.Nautilus");
    }
    PasteboardContents image;
    image.png = bytes("not really a png");
    fixture.copied(image);
    fixture.service->togglePin(fixture.entries().back());
    fixture.service->togglePin(fixture.entries()[5]);
    settle();
    shoot("clipboard-full");
}

}  // namespace

}  // namespace ClipboardViewsTests
