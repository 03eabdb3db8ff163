// The notes section's views over a notes service in a temporary folder: what
// they show, what their controls do, and PNGs for a look (in <temp>/notes-png/).

#include "Platform/Fake/FakeFilePanels.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Notes/NotesService.h"
#include "tests/Support/TempFolder.h"

#include "Features/Notes/NotesSectionViews.h"
#include "UI/Components/IconButton.h"
#include "UI/DesignTokens.h"

#include "Features/Notes/NotesSectionViews.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Settings/SettingsStore.h"
#include "tests/UI/Gallery/SectionGallery.h"
#include "tests/UI/RenderSupport.h"
#include "tests/UI/WheelSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class NotesViewsTest : public ::testing::Test {
protected:
    QImage look(QWidget& widget, QSize size, const QString& name) {
        widget.resize(size);
        widget.show();
        QApplication::processEvents();
        const QImage image = RenderSupport::render(widget, Qt::black, 2);
        const QString pictures = QDir::temp().filePath("notes-png");
        QDir().mkpath(pictures);
        image.save(pictures + "/" + name + ".png");
        return image;
    }
    static void settle() { QApplication::processEvents(); }

    TempFolder folder{"notes-views"};
    VirtualMainQueue queue;
    FakeFilePanels panels;
    NotesService service{queue, folder / "notes.json", &panels};
};

TEST_F(NotesViewsTest, PeekShowsTheWholeTextOrTheHintInTheDimmerColour) {
    NotesPeekView peek(service);
    look(peek, {360, 70}, "peek-empty");
    EXPECT_EQ(peek.textLabel()->text(), "Click to start a note");
    EXPECT_EQ(peek.textLabel()->palette().color(QPalette::WindowText), DesignTokens::Palette::tertiaryText);

    service.update("# Groceries\nmilk\neggs\nbread\nbutter");
    settle();
    look(peek, {360, 70}, "peek-text");
    EXPECT_EQ(peek.textLabel()->text(), "# Groceries\nmilk\neggs\nbread\nbutter");
    EXPECT_EQ(peek.textLabel()->palette().color(QPalette::WindowText), DesignTokens::Palette::secondaryText);
    EXPECT_LE(peek.textLabel()->height(), QFontMetrics(peek.textLabel()->font()).lineSpacing() * 3);
}

TEST_F(NotesViewsTest, TabsSelectAndTheirMenuExportsOrDeletesTheirOwnNote) {
    service.update("## First note");
    service.add();
    service.update("Second walk to the bay and back");
    service.add();
    NotesFullView full(service);
    const QImage image = look(full, {520, 220}, "full-tabs");
    auto tabs = full.tabs();
    ASSERT_EQ(tabs.size(), 3u);
    // The selected tab's capsule is drawn in the selected control colour.
    const QPoint centre = tabs[2]->mapTo(&full, tabs[2]->rect().center() - QPoint(tabs[2]->width() / 2 - 3, 0));
    EXPECT_TRUE(tabs[2]->isVisibleTo(&full));
    EXPECT_GT(RenderSupport::at(image, centre.x(), centre.y()).red(), 40);
    EXPECT_EQ(tabs[0]->title(), "First note");
    EXPECT_EQ(tabs[2]->title(), "Untitled");
    EXPECT_TRUE(tabs[2]->isSelected());

    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tabs[0], &press);
    settle();
    EXPECT_EQ(service.selectedIndex(), 0u);
    EXPECT_EQ(full.editor()->toPlainText(), "## First note");
    EXPECT_TRUE(full.tabs()[0]->isSelected());

    // The menu of a tab that is not selected exports that tab's note.
    EXPECT_EQ(NoteTab::menuItems(), (QStringList{"Export as Markdown…", "Delete Note"}));
    panels.saveAnswer = folder / "second.md";
    full.tabs()[1]->runMenuItem(0);
    // Its long title is cut after a blank, which the file name leaves out.
    EXPECT_EQ(panels.lastProposedName, "Second walk to the bay.md");
    EXPECT_EQ(TempFolder::read(folder / "second.md"), "Second walk to the bay and back");
    // The header's export button exports the selected one.
    full.exportButton()->click();
    EXPECT_EQ(panels.lastProposedName, "First note.md");

    // Deleting the selected note from its menu selects the last tab.
    full.tabs()[0]->runMenuItem(1);
    settle();
    ASSERT_EQ(full.tabs().size(), 2u);
    EXPECT_TRUE(full.tabs()[1]->isSelected());
}

// More tabs than the row holds: the vertical wheel, plain or with Shift,
// scrolls the row sideways and brings the last tab into view.
TEST_F(NotesViewsTest, TheWheelScrollsARowOfTabsWiderThanTheView) {
    for (const char* title : {"Shopping list for the weekend", "Ideas for the garden shed",
                              "Questions for the landlord", "Books to read this summer", "Packing list for the trip"}) {
        service.update(title);
        service.add();
    }
    NotesFullView full(service);
    look(full, {420, 220}, "full-many-tabs");
    const std::vector<NoteTab*> tabs = full.tabs();
    ASSERT_EQ(tabs.size(), 6u);
    auto* row = qobject_cast<QAbstractScrollArea*>(tabs.back()->parentWidget()->parentWidget()->parentWidget());
    ASSERT_TRUE(row);
    WheelSupport::expectScrollsSideways(*row, [&] { return WheelSupport::inViewport(*row, *tabs.back()); });
}

TEST_F(NotesViewsTest, TypingUpdatesTheNoteWithoutTheEditorBeingRewritten) {
    NotesFullView full(service);
    look(full, {520, 220}, "full-editor-empty");
    EXPECT_TRUE(QFontInfo(full.editor()->font()).fixedPitch());
    full.editor()->setFocus();
    QTextCursor cursor = full.editor()->textCursor();
    cursor.insertText("abc");
    full.editor()->setTextCursor(cursor);
    settle();
    EXPECT_EQ(service.selectedNote()->text, "abc");
    // The echo of the edit leaves the editor's cursor where the user typed.
    cursor = full.editor()->textCursor();
    cursor.setPosition(1);
    full.editor()->setTextCursor(cursor);
    full.editor()->insertPlainText("X");
    settle();
    EXPECT_EQ(service.selectedNote()->text, "aXbc");
    EXPECT_EQ(full.editor()->textCursor().position(), 2);
    look(full, {520, 220}, "full-editor-text");
}

// A note longer than one fill slice of the editor: lines of text with
// characters of every UTF-8 length.
std::string longNote(std::size_t bytes) {
    std::string text;
    for (int line = 0; text.size() < bytes; ++line)
        text += "- line " + std::to_string(line) + ": grüße, €uro, 😀 and some plain words after them\n";
    return text;
}

// Opening a long note fills the editor a slice per turn of the event loop;
// whatever the user types, wherever, during the fill and after it, the
// note's text is the editor's.
TEST_F(NotesViewsTest, ALongNoteOpensInSlicesAndEditsAnywhereKeepTheNoteTheEditorsText) {
    const std::string note = longNote(3 * NotesFullView::kFillSlice);
    service.update(note);
    NotesFullView full(service);
    full.resize(520, 220);
    full.show();
    EXPECT_TRUE(full.isFilling());
    EXPECT_LE(full.editor()->document()->characterCount(), NotesFullView::kFillSlice + 1);
    full.editor()->setFocus();
    const auto typeAt = [&](int position, const QString& text) {
        QTextCursor cursor = full.editor()->textCursor();
        cursor.setPosition(position);
        full.editor()->setTextCursor(cursor);
        full.editor()->insertPlainText(text);
    };
    // Typing at the start while the rest of the note is still coming.
    typeAt(0, "Start ");
    EXPECT_TRUE(full.isFilling());
    for (int turn = 0; full.isFilling() && turn < 1000; ++turn) QApplication::processEvents();
    ASSERT_FALSE(full.isFilling());
    EXPECT_EQ(service.selectedNote()->text, "Start " + note);
    EXPECT_EQ(full.editor()->toPlainText().toStdString(), "Start " + note);

    struct Edit {
        const char* what;
        std::function<void()> run;
    };
    const int middle = full.editor()->document()->characterCount() / 2;
    const std::vector<Edit> edits{
        {"characters of every length in the middle", [&] { typeAt(middle, QStringLiteral("aé€😀")); }},
        {"a line break and a paste of several lines", [&] { typeAt(middle + 1, "\nline one\nline two\n"); }},
        {"text at the very end", [&] { typeAt(full.editor()->document()->characterCount() - 1, "the end"); }},
        {"backspace over a character of two UTF-16 units",
         [&] {
             QTextCursor cursor = full.editor()->textCursor();
             cursor.setPosition(static_cast<int>(full.editor()->toPlainText().indexOf(QStringLiteral("😀"), middle)) +
                                2);
             full.editor()->setTextCursor(cursor);
             QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
             QApplication::sendEvent(full.editor(), &back);
         }},
        {"a selection across lines replaced",
         [&] {
             QTextCursor cursor = full.editor()->textCursor();
             cursor.setPosition(10);
             cursor.setPosition(500, QTextCursor::KeepAnchor);
             full.editor()->setTextCursor(cursor);
             full.editor()->insertPlainText("X");
         }},
        {"undo", [&] { full.editor()->undo(); }},
        {"a no-break space as the editor saves it", [&] { typeAt(3, QString(QChar(0x00A0))); }},
        {"everything selected and deleted",
         [&] {
             full.editor()->selectAll();
             full.editor()->textCursor().removeSelectedText();
         }},
        {"typed into the empty note", [&] { typeAt(0, "fresh"); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.run();
        settle();
        EXPECT_EQ(service.selectedNote()->text, full.editor()->toPlainText().toStdString());
    }
    EXPECT_EQ(service.selectedNote()->text, "fresh");
}

// Typing changes the note where it is: its text keeps its storage from one
// keystroke to the next instead of being copied whole at each.
TEST_F(NotesViewsTest, TypingIntoALongNoteChangesItInPlace) {
    const std::string note = longNote(4u << 20);
    service.update(note);
    NotesFullView full(service);
    full.resize(520, 220);
    full.show();
    for (int turn = 0; full.isFilling() && turn < 1000; ++turn) QApplication::processEvents();
    ASSERT_FALSE(full.isFilling());
    full.editor()->setFocus();
    QTextCursor cursor = full.editor()->textCursor();
    cursor.setPosition(100);
    full.editor()->setTextCursor(cursor);
    full.editor()->insertPlainText("a");  // may grow the text's storage once
    settle();
    const char* storage = service.selectedNote()->text.data();
    for (const char* key : {"b", "c", "d", "e", "f"}) {
        full.editor()->insertPlainText(key);
        settle();
        ASSERT_EQ(service.selectedNote()->text.data(), storage) << "after " << key;
    }
    const std::size_t at = static_cast<std::size_t>(full.editor()->toPlainText().left(100).toUtf8().size());
    EXPECT_EQ(service.selectedNote()->text.substr(at, 6), "abcdef");
    EXPECT_EQ(service.selectedNote()->text.size(), note.size() + 6);
}

TEST_F(NotesViewsTest, PreviewRendersInlineStylesAndNewNoteStaysInPreview) {
    service.update("# Title\n**bold** and *it* with `code` and [a link](https://example.com)");
    NotesFullView full(service);
    full.setPreview(true);
    look(full, {520, 220}, "full-preview");
    EXPECT_TRUE(full.previewView()->isVisible());
    EXPECT_FALSE(full.editor()->isVisible());
    EXPECT_EQ(full.previewButton()->systemImage(), "pencil");
    EXPECT_EQ(full.previewButton()->label(), "Edit");
    const QString shown = full.previewView()->toPlainText();
    EXPECT_EQ(shown, "# Title\nbold and it with code and a link");  // the number sign stays as typed

    QTextCursor cursor(full.previewView()->document());
    cursor.setPosition(shown.indexOf("bold") + 1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(shown.indexOf("it with") + 1);
    EXPECT_TRUE(cursor.charFormat().fontItalic());
    cursor.setPosition(shown.indexOf("a link") + 1);
    EXPECT_EQ(cursor.charFormat().anchorHref(), "https://example.com");

    full.newButton()->click();
    settle();
    EXPECT_TRUE(full.isPreview());
    EXPECT_EQ(full.previewView()->toPlainText(), "");
    full.setPreview(false);
    EXPECT_EQ(full.previewButton()->systemImage(), "eye");
}

TEST_F(NotesViewsTest, TheFocusedEditorHoldsTheIslandOpenAndClosingTheViewFlushes) {
    auto& interaction = IslandInteraction::shared();
    const int64_t before = interaction.count(CloseBlocker::textInput);
    {
        NotesFullView full(service);
        look(full, {520, 220}, "full-focus");
        full.activateWindow();
        full.editor()->setFocus();
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(full.editor(), &in);
        EXPECT_TRUE(full.editor()->holdsIslandOpen());
        EXPECT_EQ(interaction.count(CloseBlocker::textInput), before + 1);
        service.update("typed");
        full.hide();
        EXPECT_EQ(interaction.count(CloseBlocker::textInput), before);
        EXPECT_EQ(nlohmann::json::parse(TempFolder::read(folder / "notes.json"))[0]["text"], "typed");
    }
    EXPECT_EQ(interaction.count(CloseBlocker::textInput), before);
}

}  // namespace

// The section as the island shows it, at every size: no note yet, and five
// notes with long titles and Markdown.
TEST_F(NotesViewsTest, GalleryFitsEveryIslandSize) {
    FeatureRegistry registry(FeatureRegistry::makeModules());
    NotesSectionViews::registerViews(registry, service);
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, folder / "support");
    LiveActivityCenter center(queue);
    SectionGallery gallery({registry, center, queue, settings, [this] { queue.runDue(); }});
    const auto shoot = [&](const std::string& name) { gallery.expectFits("notes", name); };
    shoot("notes-empty");
    service.update(
        "# Groceries for the long weekend at the lake house\n- milk\n- eggs\n- **fresh bread** from the "
        "bakery on the corner\n- butter\n- coffee beans, the dark roast\n- apples");
    for (const char* text : {"## Ideas for the garden\nRaised beds along the south fence; ask about the soil.",
                             "Call the plumber", "# Reading list\n*The Long Way Home*, *Islands in the Stream*",
                             "A note whose first line is far too long to fit on any tab of the island at all"}) {
        service.add();
        service.update(text);
    }
    settle();
    shoot("notes-five");

    // The tabs scroll sideways; the selected (last) note's tab is the one in view.
    gallery.show("notes", IslandPresentation::full, SectionGallery::sizes().front(), SectionButtonPlacement::sides);
    settle();
    auto* view = gallery.sectionBody()->findChild<NotesFullView*>();
    if (!view) view = qobject_cast<NotesFullView*>(gallery.sectionBody());
    ASSERT_NE(view, nullptr);
    const auto tabs = view->tabs();
    ASSERT_EQ(tabs.size(), 5u);
    ASSERT_TRUE(tabs.back()->isSelected());
    QWidget* viewport = tabs.back()->parentWidget()->parentWidget();
    const QRect tab(tabs.back()->mapTo(viewport, QPoint(0, 0)), tabs.back()->size());
    EXPECT_TRUE(viewport->rect().contains(tab)) << "tab at " << tab.x() << " of a " << viewport->width() << "-wide row";
}
