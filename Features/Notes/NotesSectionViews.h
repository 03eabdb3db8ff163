#pragma once

// The notes section's views: the peek of the expanded island (the selected
// note's text), and the full view with a row of note tabs, new/preview/export
// buttons and either the editor or the rendered Markdown of the selected note.

#include "Platform/Cancellable.h"
#include "UI/Components/TextInputHold.h"

#include <QPlainTextEdit>
#include <QWidget>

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
    explicit NotesPeekView(NotesService& service, QWidget* parent = nullptr);

    QLabel* textLabel() const { return text_; }

private:
    void refresh();

    NotesService& service_;
    QLabel* text_;
    std::vector<Cancellable> subscriptions_;
};

// One note's tab: its title on a capsule; a click selects the note, its
// context menu exports or deletes it.
class NoteTab : public QWidget {
    Q_OBJECT

public:
    NoteTab(NotesService& service, const UUID& id, const QString& title, bool selected, QWidget* parent = nullptr);

    QString title() const { return title_; }
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;
    // The context menu's items, in order.
    static QStringList menuItems();
    // Runs a context-menu item by its index in menuItems().
    void runMenuItem(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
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

class NotesFullView : public QWidget {
    Q_OBJECT

public:
    explicit NotesFullView(NotesService& service, QWidget* parent = nullptr);
    ~NotesFullView() override;

    bool isPreview() const { return preview_; }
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
    void editorChanged();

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
    std::vector<Cancellable> subscriptions_;
};

namespace NotesSectionViews {
// Registers the section's view factory over `service`; App/ calls it once at start-up.
void registerViews(FeatureRegistry& registry, NotesService& service);
}  // namespace NotesSectionViews
