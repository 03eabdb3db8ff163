#include "Features/Notes/NotesSectionViews.h"

#include "IslandCore/Foundation/UnicodeText.h"
#include "IslandCore/Notes/InlineMarkdown.h"
#include "IslandCore/Notes/NotesSupport.h"
#include "Island/WidgetView.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Notes/NotesService.h"
#include "UI/Components/ContextMenu.h"
#include "UI/Components/IconButton.h"
#include "UI/Components/SidewaysWheel.h"
#include "UI/Components/SymbolView.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"
#include "UI/SeeThrough.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using LabelSupport::localized;

QString qtText(const std::string& utf8) { return QString::fromStdString(utf8); }

std::optional<UUID> parseID(const std::string& text) { return UUID::parse(text); }

QFont monospaced(double pointSize) {
    // The desktop's fixed font when it names one, else fontconfig's "monospace".
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(font).fixedPitch()) font = QFont(QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    return font;
}

// Runs a tab's context-menu item (its index in NoteTab::menuItems()) for the
// note with `id`, found again in the service: nothing when it is gone.
void runNoteItem(NotesService& service, const std::string& id, int index) {
    const auto parsed = parseID(id);
    if (!parsed) return;
    for (const auto& note : service.notes().value()) {
        if (note.id != *parsed) continue;
        // A copy: exporting asks for a place first, and the list may change meanwhile.
        const NotesService::Note copy = note;
        if (index == 0) service.exportNote(copy);
        if (index == 1) service.deleteNote(copy.id);
        return;
    }
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

}  // namespace

// ---- peek

NotesPeekView::NotesPeekView(NotesService& service, QWidget* parent) : QWidget(parent), service_(service) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* symbol = new SymbolView("note.text", 18, DesignTokens::Palette::accent, this);
    row->addWidget(symbol, 0, Qt::AlignTop);
    text_ = new QLabel(this);
    text_->setFont(DesignTokens::Typography::body());
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setTextFormat(Qt::PlainText);
    row->addWidget(text_, 1, Qt::AlignTop);
    row->setAlignment(Qt::AlignVCenter);
    service_.notes()
        .sink([this](const auto&) {
            QMetaObject::invokeMethod(
                this, [this] { refresh(); }, Qt::QueuedConnection);
        })
        .store(subscriptions_);
    service_.selectedID()
        .sink([this](const auto&) {
            QMetaObject::invokeMethod(
                this, [this] { refresh(); }, Qt::QueuedConnection);
        })
        .store(subscriptions_);
    refresh();
}

void NotesPeekView::refresh() {
    const auto* note = service_.selectedNote();
    const bool hasText = note && !note->text.empty();
    // At most three displayed lines: the label is as tall as three lines of its font.
    const QFontMetrics metrics(text_->font());
    text_->setMaximumHeight(metrics.lineSpacing() * 3);
    text_->setText(hasText ? qtText(std::string(UnicodeText::prefixCharacters(note->text, kShownCharacters)))
                           : localized("Click to start a note"));
    setTextColor(text_, hasText ? DesignTokens::Palette::secondaryText : DesignTokens::Palette::tertiaryText);
}

// ---- tab

NoteTab::NoteTab(NotesService& service, const UUID& id, const QString& title, bool selected, QWidget* parent)
    : QWidget(parent), service_(service), id_(id.toString()), title_(title), selected_(selected) {
    setFont(DesignTokens::Typography::caption());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    setFixedSize(sizeHint());
}

QSize NoteTab::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(title_) + 16, metrics.height() + 6};
}

QStringList NoteTab::menuItems() { return {localized("Export as Markdown…"), localized("Delete Note")}; }

void NoteTab::runMenuItem(int index) { runNoteItem(service_, id_, index); }

void NoteTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected_ ? DesignTokens::Palette::controlSelected : DesignTokens::Palette::control);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(selected_ ? DesignTokens::Palette::primaryText : DesignTokens::Palette::secondaryText);
    painter.drawText(rect(), Qt::AlignCenter, title_);
}

// The press of a click on the tab: its release selects the note.
void NoteTab::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
}

void NoteTab::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (const auto id = parseID(id_)) service_.select(*id);
}

// The menu names the note by id: the tabs are rebuilt, this one with them,
// whenever the notes change while it is open.
void NoteTab::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new ContextMenu(this);
    const QStringList items = menuItems();
    for (int i = 0; i < items.size(); ++i)
        menu->addItem(items[i], [&service = service_, id = id_, i] { runNoteItem(service, id, i); });
    menu->open(event->globalPos());
}

// ---- editor

NoteEditor::NoteEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(monospaced(12));
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setBackgroundVisible(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, DesignTokens::Palette::primaryText);
    setPalette(palette);
    document()->setDocumentMargin(8);
}

void NoteEditor::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::Palette::control);
        painter.drawRoundedRect(QRectF(viewport()->rect()), 8, 8);
    }
    QPlainTextEdit::paintEvent(event);
}

void NoteEditor::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    hold_.take();
}

void NoteEditor::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    hold_.release();
}

// ---- full view

NotesFullView::NotesFullView(NotesService& service, QWidget* parent) : QWidget(parent), service_(service) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    tabScroll_ = new QScrollArea(this);
    tabScroll_->setFrameShape(QFrame::NoFrame);
    tabScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll_->setWidgetResizable(true);
    SeeThrough::apply(*tabScroll_);
    SidewaysWheel::install(*tabScroll_);
    tabStrip_ = new QWidget;
    tabRow_ = new QHBoxLayout(tabStrip_);
    tabRow_->setContentsMargins(0, 0, 0, 0);
    tabRow_->setSpacing(4);
    tabRow_->addStretch(1);
    tabScroll_->setWidget(tabStrip_);
    header->addWidget(tabScroll_, 1, Qt::AlignVCenter);

    const QColor tint = DesignTokens::Palette::secondaryText;
    newButton_ = new IconButton(
        "plus", localized("New Note"), tint, [this] { service_.add(); }, this);
    previewButton_ = new IconButton(
        "eye", localized("Preview"), tint, [this] { setPreview(!preview_); }, this);
    exportButton_ = new IconButton(
        "square.and.arrow.up", localized("Export as Markdown…"), tint,
        [this] {
            if (const auto* note = service_.selectedNote()) {
                const NotesService::Note copy = *note;
                service_.exportNote(copy);
            }
        },
        this);
    header->addWidget(newButton_, 0, Qt::AlignVCenter);
    header->addWidget(previewButton_, 0, Qt::AlignVCenter);
    header->addWidget(exportButton_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    editor_ = new NoteEditor(this);
    connect(editor_->document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { editorEdited(position, removed, added); });
    column->addWidget(editor_, 1);

    previewView_ = new QTextBrowser(this);
    previewView_->setFrameShape(QFrame::NoFrame);
    previewView_->setOpenLinks(false);
    previewView_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    previewView_->setFont(DesignTokens::Typography::body());
    QPalette palette = previewView_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, DesignTokens::Palette::primaryText);
    previewView_->setPalette(palette);
    previewView_->viewport()->setAutoFillBackground(false);
    previewView_->hide();
    column->addWidget(previewView_, 1);

    error_ = new QLabel(this);
    error_->setFont(DesignTokens::Typography::caption());
    setTextColor(error_, DesignTokens::Palette::warning);
    error_->setWordWrap(true);
    error_->hide();
    column->addWidget(error_);

    const auto later = [this](auto work) { QMetaObject::invokeMethod(this, work, Qt::QueuedConnection); };
    service_.notes()
        .sink([this, later](const auto&) {
            later([this] {
                rebuildTabs();
                refreshContent();
            });
        })
        .store(subscriptions_);
    service_.selectedID()
        .sink([this, later](const auto&) {
            later([this] {
                rebuildTabs();
                refreshContent();
            });
        })
        .store(subscriptions_);
    service_.exportError()
        .sink([this, later](const auto&) {
            later([this] {
                const auto& message = service_.exportError().value();
                error_->setText(message ? qtText(*message) : QString());
                error_->setVisible(message.has_value());
            });
        })
        .store(subscriptions_);
    rebuildTabs();
    refreshContent();
}

NotesFullView::~NotesFullView() { editor_->releaseHold(); }

std::vector<NoteTab*> NotesFullView::tabs() const {
    std::vector<NoteTab*> list;
    for (int i = 0; i < tabRow_->count(); ++i)
        if (auto* tab = qobject_cast<NoteTab*>(tabRow_->itemAt(i)->widget())) list.push_back(tab);
    return list;
}

void NotesFullView::rebuildTabs() {
    // Most changes are typing, which leaves the titles as they are.
    const auto& selected = service_.selectedID().value();
    QStringList shown;
    for (const auto& note : service_.notes().value())
        shown << qtText(note.id.toString()) + (selected && *selected == note.id ? u'*' : u' ') +
                     qtText(NotesSupport::title(note.text));
    if (shown == shownTabs_ && !tabs().empty()) return;
    shownTabs_ = shown;
    for (NoteTab* tab : tabs()) {
        tabRow_->removeWidget(tab);
        delete tab;
    }
    int at = 0;
    for (const auto& note : service_.notes().value()) {
        auto* tab = new NoteTab(service_, note.id, qtText(NotesSupport::title(note.text)),
                                selected && *selected == note.id, tabStrip_);
        tabRow_->insertWidget(at++, tab, 0, Qt::AlignVCenter);
        tab->show();
    }
    tabScroll_->setFixedHeight(QFontMetrics(DesignTokens::Typography::caption()).height() + 6);
    // Once the row is laid out.
    QMetaObject::invokeMethod(
        this, [this] { showSelectedTab(); }, Qt::QueuedConnection);
}

void NotesFullView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QMetaObject::invokeMethod(
        this, [this] { showSelectedTab(); }, Qt::QueuedConnection);
}

void NotesFullView::showSelectedTab() {
    tabStrip_->layout()->activate();
    for (NoteTab* tab : tabs())
        if (tab->isSelected()) tabScroll_->ensureWidgetVisible(tab, 0, 0);
}

void NotesFullView::setPreview(bool preview) {
    preview_ = preview;
    previewButton_->setSystemImage(preview ? "pencil" : "eye");
    previewButton_->setLabel(preview ? localized("Edit") : localized("Preview"));
    refreshContent();
}

void NotesFullView::refreshContent() {
    const auto* note = service_.selectedNote();
    editor_->setVisible(note && !preview_);
    previewView_->setVisible(note && preview_);
    if (!note) return;
    if (preview_) {
        renderMarkdown(note->text, *previewView_->document());
        return;
    }
    // The editor owns its text while the user types: it is replaced only by
    // another note's text (a new selection) or a change from elsewhere, never
    // by the echo of its own edit.
    const QString id = qtText(note->id.toString());
    const bool sameNote = editor_->property("noteID").toString() == id;
    if (sameNote && shownRevision_ == service_.textRevision()) return;
    if (sameNote && editor_->hasFocus()) {
        // A change from elsewhere while the user types: the editor's text
        // wins, and its next edit sends it whole.
        mirrored_ = false;
        return;
    }
    showNote(id, note->text);
}

namespace {

// Where the slice of `text` that starts at `at` ends: after its last line
// break, else at the slice size, never between the two halves of a surrogate pair.
qsizetype sliceEnd(const QString& text, qsizetype at) {
    qsizetype end = std::min(text.size(), at + NotesFullView::kFillSlice);
    if (end == text.size()) return end;
    const qsizetype lineEnd = QStringView(text).mid(at, end - at).lastIndexOf(QLatin1Char('\n'));
    if (lineEnd >= 0) return at + lineEnd + 1;
    if (text[end - 1].isHighSurrogate()) --end;
    return end;
}

// The document's text as toPlainText() gives it: paragraph and line
// separators as line breaks, no-break spaces as spaces.
QString plainText(QString text) {
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0x2028:
        case 0x2029:
        case 0xFDD0:
        case 0xFDD1: c = QLatin1Char('\n'); break;
        case 0x00A0: c = QLatin1Char(' '); break;
        default: break;
        }
    }
    return text;
}

int documentLength(const QTextDocument& document) { return document.characterCount() - 1; }

}  // namespace

void NotesFullView::showNote(const QString& id, const std::string& text) {
    ++fillGeneration_;
    fillText_ = qtText(text);
    shownRevision_ = service_.textRevision();
    editor_->setProperty("noteID", id);
    const qsizetype first = sliceEnd(fillText_, 0);
    applying_ = true;
    editor_->setPlainText(fillText_.left(first));
    applying_ = false;
    fillAt_ = first;
    // The rest arrives in slices; what the user types meanwhile is not undone into them.
    editor_->document()->setUndoRedoEnabled(!isFilling());
    // Text that the document keeps otherwise than given (a CR LF becomes one break) is sent whole at the next edit.
    mirrored_ = documentLength(*editor_->document()) == first;
    documentLength_ = documentLength(*editor_->document());
    continueFilling();
}

void NotesFullView::fillNextSlice() {
    if (!isFilling()) return;
    const qsizetype end = sliceEnd(fillText_, fillAt_);
    QTextCursor cursor(editor_->document());
    cursor.movePosition(QTextCursor::End);
    applying_ = true;
    cursor.insertText(fillText_.mid(fillAt_, end - fillAt_));
    applying_ = false;
    const int length = documentLength(*editor_->document());
    if (length != documentLength_ + (end - fillAt_)) mirrored_ = false;
    documentLength_ = length;
    fillAt_ = end;
    continueFilling();
}

void NotesFullView::continueFilling() {
    if (!isFilling()) {
        fillText_.clear();
        fillAt_ = 0;
        editor_->document()->setUndoRedoEnabled(true);
        return;
    }
    const std::int64_t generation = fillGeneration_;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == fillGeneration_) fillNextSlice();
        },
        Qt::QueuedConnection);
}

void NotesFullView::editorEdited(int position, int removed, int added) {
    if (applying_) return;
    const auto id = parseID(editor_->property("noteID").toString().toStdString());
    if (!id) return;
    QTextDocument& document = *editor_->document();
    const int length = documentLength(document);
    // Some changes count the document's closing paragraph separator, which is no text.
    if (position + added > length) {
        const int extra = position + added - length;
        added -= extra;
        removed = std::max(0, removed - extra);
    }
    const bool followed = mirrored_ && position >= 0 && added >= 0 && documentLength_ - removed + added == length;
    documentLength_ = length;
    if (followed) {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + added, QTextCursor::KeepAnchor);
        service_.edit(*id, static_cast<std::size_t>(position), static_cast<std::size_t>(removed),
                      plainText(cursor.selectedText()).toStdString());
    } else {
        // The document and the note went apart: the whole text, once the rest of the note is in.
        while (isFilling()) fillNextSlice();
        service_.edit(*id, 0, static_cast<std::size_t>(-1), editor_->toPlainText().toStdString());
        mirrored_ = true;
        documentLength_ = documentLength(document);
    }
    shownRevision_ = service_.textRevision();
}

void NotesFullView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    editor_->releaseHold();
    service_.flush();
}

void NotesFullView::renderMarkdown(const std::string& text, QTextDocument& document) {
    document.clear();
    const auto spans = InlineMarkdown::parse(text);
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    plain.setForeground(DesignTokens::Palette::primaryText);
    if (!spans) {
        cursor.insertText(qtText(text), plain);
        return;
    }
    for (const MarkdownSpan& span : *spans) {
        QTextCharFormat format = plain;
        if (span.strong) format.setFontWeight(QFont::Bold);
        if (span.emphasis) format.setFontItalic(true);
        if (span.strikethrough) format.setFontStrikeOut(true);
        if (span.code) {
            format.setFontFamilies({monospaced(12).family()});
            format.setBackground(DesignTokens::Palette::control);
        }
        if (!span.link.empty()) {
            format.setAnchor(true);
            format.setAnchorHref(qtText(span.link));
            format.setForeground(DesignTokens::Palette::accent);
            format.setFontUnderline(true);
        }
        cursor.insertText(qtText(span.text), format);
    }
}

// ---- registration

void NotesSectionViews::registerViews(FeatureRegistry& registry, NotesService& service) {
    registry.setViewFactory("notes", [&service](FeatureModule&, FeatureViewKind kind) -> std::unique_ptr<FeatureView> {
        if (kind == FeatureViewKind::expanded) return std::make_unique<WidgetView>(new NotesPeekView(service));
        return std::make_unique<WidgetView>(new NotesFullView(service));
    });
}
