#pragma once

// The notes section's views: the peek of the expanded island (the selected
// note's text), and the full view with a row of note tabs, new/preview/export
// buttons and either the editor or the rendered Markdown of the selected note.

#include "Platform/Cancellable.h"
#include "UI/Components/TextInputHold.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class FeatureRegistry;
class IconButton;
class NotesService;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QTextBrowser;
class QTextDocument;
class QVBoxLayout;
struct UUID;

// The symbol and up to three lines of the selected note, or a hint when it is empty.
class NotesPeekView : public QWidget {
    Q_OBJECT

public:
    // The label gets at most this many characters of the note: three lines
    // show far fewer, and laying out a whole long note would hold the island.
    static constexpr std::size_t kShownCharacters = 1000;

    explicit NotesPeekView(NotesService& service, QWidget* parent = nullptr);

    QLabel* textLabel() const { return text_; }

private:
    void refresh();

    NotesService& service_;
    QLabel* text_;
    std::vector<Cancellable> subscriptions_;
};

// One note's tab: its title on a capsule; a click selects the note, its
// context menu exports or deletes it. The tab takes its left press and release.
class NoteTab : public QWidget {
    Q_OBJECT

public:
    NoteTab(NotesService& service, const UUID& id, const QString& title, bool selected, QWidget* parent = nullptr);

    QString title() const { return title_; }
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;
    // The context menu's items, in order.
    static QStringList menuItems();
    // Runs a context-menu item by its index in menuItems() on the tab's note
    // as the service holds it at that moment; nothing once it is gone.
    void runMenuItem(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    NotesService& service_;
    std::string id_;
    QString title_;
    bool selected_;
};

// The editor of the selected note: monospaced text on a rounded control
// backdrop. Holds the island open (text input) while it has the focus.
class NoteEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NoteEditor(QWidget* parent = nullptr);
    bool holdsIslandOpen() const { return hold_.isHeld(); }
    void releaseHold() { hold_.release(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TextInputHold hold_;
};

// The section's full view. The editor is filled with a note a slice at a
// time, one slice per turn of the event loop, so a long note never holds the
// island; it takes typing meanwhile. What the user types reaches the service
// as edits of the document's changed range, never as the whole text.
class NotesFullView : public QWidget {
    Q_OBJECT

public:
    // UTF-16 code units the editor takes per turn while it is filled.
    static constexpr qsizetype kFillSlice = 64 * 1024;

    explicit NotesFullView(NotesService& service, QWidget* parent = nullptr);
    ~NotesFullView() override;

    bool isPreview() const { return preview_; }
    // Whether the editor is still being filled with the selected note.
    bool isFilling() const { return fillAt_ < fillText_.size(); }
    void setPreview(bool preview);
    std::vector<NoteTab*> tabs() const;
    IconButton* newButton() const { return newButton_; }
    IconButton* previewButton() const { return previewButton_; }
    IconButton* exportButton() const { return exportButton_; }
    NoteEditor* editor() const { return editor_; }
    QTextBrowser* previewView() const { return previewView_; }
    QLabel* errorLabel() const { return error_; }

    // The rendered Markdown of `text`: inline styles applied, everything else
    // as typed; the plain text when it does not parse.
    static void renderMarkdown(const std::string& text, QTextDocument& document);

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildTabs();
    // Scrolls the row of tabs so the selected one shows.
    void showSelectedTab();
    void refreshContent();
    // Starts filling the editor with `note`'s text.
    void showNote(const QString& id, const std::string& text);
    void fillNextSlice();
    // The next slice on a later turn of the event loop, or the end of the fill.
    void continueFilling();
    // The document's change at `position` (UTF-16 code units), handed to the service.
    void editorEdited(int position, int removed, int added);

    NotesService& service_;
    bool preview_ = false;
    QWidget* tabStrip_;
    QHBoxLayout* tabRow_;
    QScrollArea* tabScroll_;
    IconButton* newButton_;
    IconButton* previewButton_;
    IconButton* exportButton_;
    NoteEditor* editor_;
    QTextBrowser* previewView_;
    QLabel* error_;
    bool applying_ = false;
    // The tabs' notes, selection and titles as last built.
    QStringList shownTabs_;
    // The text being filled in and how much of it the editor has.
    QString fillText_;
    qsizetype fillAt_ = 0;
    std::int64_t fillGeneration_ = 0;
    // The service's text revision the editor shows, and whether the
    // document's text is the service's (else the next edit sends it whole).
    std::int64_t shownRevision_ = -1;
    bool mirrored_ = false;
    // The document's length (UTF-16 code units) as the edits handed on so far leave it.
    int documentLength_ = 0;
    std::vector<Cancellable> subscriptions_;
};

namespace NotesSectionViews {
// Registers the section's view factory over `service`; App/ calls it once at start-up.
void registerViews(FeatureRegistry& registry, NotesService& service);
}  // namespace NotesSectionViews
