#include "Features/Watch/WatchGalleryView.h"

#include "Features/Watch/WatchEditorStyle.h"
#include "IslandCore/Watch/WatchTemplate.h"
#include "Services/Watch/WatchEditorModel.h"
#include "Services/Watch/WatchTemplateText.h"
#include "UI/Components/ContextMenu.h"
#include "UI/Components/SymbolView.h"
#include "UI/LabelSupport.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <optional>

namespace {

using LabelSupport::localized;

constexpr int kGap = 10;

// A wrapping label limited to `lines` lines of its font.
QLabel* wrapped(const QString& text, const QFont& font, bool secondary, int lines, QWidget* parent) {
    auto* label = WatchEditorStyle::label(text, font, secondary, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMaximumHeight(QFontMetrics(font).lineSpacing() * lines);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

// The template with `id` among those the gallery offers, if it is still there.
std::optional<WatchTemplate> galleryTemplate(const WatchEditorModel& model, const std::string& id) {
    for (const WatchTemplate& t : model.galleryTemplates())
        if (t.id == id) return t;
    return std::nullopt;
}

}  // namespace

// ---- card

WatchTemplateCard::WatchTemplateCard(std::string symbol, const QString& title, const QString& detail, bool mine,
                                     QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), detail_(detail), mine_(mine) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    const QFont symbolFont = WatchEditorStyle::title2();
    auto* symbolView = new SymbolView(symbol_, symbolFont.pixelSize(), palette().color(QPalette::Highlight), this);
    symbolView->setFixedHeight(28);
    top->addWidget(symbolView, 0, Qt::AlignLeft | Qt::AlignVCenter);
    top->addStretch(1);
    if (mine_) top->addWidget(WatchEditorStyle::label(localized("Yours"), WatchEditorStyle::caption2(), true, this));
    column->addLayout(top);
    titleLabel_ = wrapped(title, WatchEditorStyle::headline(), false, 2, this);
    detailLabel_ = wrapped(detail, WatchEditorStyle::caption(), true, 3, this);
    column->addWidget(titleLabel_);
    column->addWidget(detailLabel_);
    column->addStretch(1);
}

QSize WatchTemplateCard::sizeHint() const { return {minimumCardWidth, heightFor(minimumCardWidth)}; }

QSize WatchTemplateCard::minimumSizeHint() const { return {minimumCardWidth, minimumCardHeight}; }

std::pair<int, int> WatchTemplateCard::textHeights(int width) const {
    const int inner = std::max(width - 20, 1);
    const QFontMetrics headline(WatchEditorStyle::headline());
    const QFontMetrics caption(WatchEditorStyle::caption());
    const int title = std::min(headline.boundingRect(QRect(0, 0, inner, 10000), Qt::TextWordWrap, text()).height(),
                               headline.lineSpacing() * 2);
    const int detail = std::min(caption.boundingRect(QRect(0, 0, inner, 10000), Qt::TextWordWrap, detail_).height(),
                                caption.lineSpacing() * 3);
    return {title, detail};
}

int WatchTemplateCard::heightFor(int width) const {
    // Insets, the symbol row, the title and the detail with the spacing between.
    const auto [title, detail] = textHeights(width);
    return std::max(minimumCardHeight, 10 + 28 + 6 + title + 6 + detail + 10);
}

void WatchTemplateCard::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The texts get the full height of their lines at this width.
    const auto [title, detail] = textHeights(width());
    titleLabel_->setFixedHeight(title);
    detailLabel_->setFixedHeight(detail);
}

void WatchTemplateCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(isDown() ? 0.16f : underMouse() ? 0.13f : 0.10f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

QStringList WatchTemplateCard::menuItems() const {
    QStringList items;
    for (const auto& [title, action] : menu_) items << title;
    return items;
}

void WatchTemplateCard::runMenuItem(const QString& item) {
    // The action may rebuild the gallery, and this card with it.
    for (const auto& [title, action] : menu_)
        if (title == item) {
            auto run = action;
            run();
            return;
        }
}

// The gallery rebuilds its cards, this one with them, whenever the templates
// change while the menu is open: the items hold their own copies of the work.
void WatchTemplateCard::contextMenuEvent(QContextMenuEvent* event) {
    if (menu_.empty()) return;
    auto* menu = new ContextMenu(this, menuGuard_);
    for (const auto& [title, action] : menu_) menu->addItem(title, action);
    menu->open(event->globalPos());
}

// ---- rename sheet

WatchRenameSheet::WatchRenameSheet(WatchEditorModel& model, QWidget* parent) : QDialog(parent), model_(model) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized("Rename Template"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(WatchEditorStyle::label(localized("Rename Template"), WatchEditorStyle::headline(), false, this));
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(localized("Name"));
    field_->setFixedWidth(280);
    column->addWidget(field_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(localized("Cancel"), this);
    cancel_->setAutoDefault(false);
    rename_ = new QPushButton(localized("Rename"), this);
    rename_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(rename_);
    column->addLayout(buttons);
    connect(field_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setRenameText(text.toStdString()); });
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cancelRename(); });
    connect(rename_, &QPushButton::clicked, this, [this] { model_.commitRename(); });
    // Closed any other way: nothing changes.
    connect(this, &QDialog::rejected, this, [this] {
        if (model_.renaming()) model_.cancelRename();
    });
}

void WatchRenameSheet::refresh() {
    const QString text = LabelSupport::text(model_.renameText());
    if (field_->text() != text) field_->setText(text);
    rename_->setEnabled(model_.canRename());
}

// ---- gallery

WatchGalleryView::WatchGalleryView(WatchEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addWidget(
        WatchEditorStyle::label(localized("What should Korvid watch for?"), WatchEditorStyle::title2(), false, this));
    auto* intro = WatchEditorStyle::label(localized("Pick a template, then select the part of a window to watch. You "
                                                    "can adjust the rule before starting."),
                                          font(), true, this);
    intro->setWordWrap(true);
    column->addWidget(intro);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_ = new QWidget;
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 4, 0, 4);
    gridLayout_->setSpacing(kGap);
    scroll_->setWidget(grid_);
    scroll_->viewport()->installEventFilter(this);
    column->addWidget(scroll_, 1);

    auto* footer = new QHBoxLayout;
    footer->addWidget(
        WatchEditorStyle::label(
            localized("Right-click a template to duplicate it; your own templates can be renamed or deleted."),
            WatchEditorStyle::caption(), true, this),
        0, Qt::AlignVCenter);
    footer->addStretch(1);
    cancel_ = new QPushButton(localized("Cancel"), this);
    footer->addWidget(cancel_);
    column->addLayout(footer);
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.close(); });
}

void WatchGalleryView::refresh() {
    std::vector<std::string> ids, names;
    for (const WatchTemplate& t : model_.galleryTemplates()) {
        ids.push_back(t.id);
        names.push_back(t.name);
    }
    if (!built_ || ids != shownIDs_ || names != shownNames_) {
        shownIDs_ = std::move(ids);
        shownNames_ = std::move(names);
        rebuild();
    }

    if (model_.renaming() && !sheet_) {
        sheet_ = new WatchRenameSheet(model_, this);
        sheet_->refresh();
        sheet_->open();
    } else if (!model_.renaming() && sheet_) {
        WatchRenameSheet* sheet = sheet_;
        sheet_ = nullptr;
        sheet->hide();
        sheet->deleteLater();
    }
    if (sheet_) sheet_->refresh();
}

void WatchGalleryView::rebuild() {
    built_ = true;
    for (WatchTemplateCard* card : cards_) {
        gridLayout_->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    cards_.clear();
    for (const WatchTemplate& t : model_.galleryTemplates()) {
        const bool mine = !t.isBuiltIn();
        auto* card = new WatchTemplateCard(t.symbol, LabelSupport::text(WatchTemplateText::name(t)),
                                           LabelSupport::text(WatchTemplateText::hint(t)), mine, grid_);
        connect(card, &QAbstractButton::clicked, this, [this, t] { model_.apply(t); });
        // Each item acts on the template as it is when picked, and not at all once it is gone.
        const auto onTemplate = [&model = model_, id = t.id](void (WatchEditorModel::*act)(const WatchTemplate&)) {
            return [&model, id, act] {
                if (const auto current = galleryTemplate(model, id)) (model.*act)(*current);
            };
        };
        std::vector<std::pair<QString, std::function<void()>>> menu;
        menu.emplace_back(localized("Duplicate"), onTemplate(&WatchEditorModel::duplicate));
        if (mine) {
            menu.emplace_back(localized("Rename…"), onTemplate(&WatchEditorModel::beginRename));
            menu.emplace_back(localized("Delete"), onTemplate(&WatchEditorModel::removeTemplate));
        }
        card->setMenu(std::move(menu), this);
        cards_.push_back(card);
    }
    auto* scratch = new WatchTemplateCard("slider.horizontal.3", localized("Start from scratch"),
                                          localized("Choose the rule yourself"), false, grid_);
    connect(scratch, &QAbstractButton::clicked, this, [this] { model_.startFromScratch(); });
    cards_.push_back(scratch);
    columns_ = 0;
    arrange();
}

void WatchGalleryView::arrange() {
    const int room = scroll_->viewport()->width();
    const int columns = std::max(1, (room + kGap) / (WatchTemplateCard::minimumCardWidth + kGap));
    if (columns != columns_) {
        columns_ = columns;
        for (WatchTemplateCard* card : cards_) gridLayout_->removeWidget(card);
        for (int c = 0; c < gridLayout_->columnCount(); ++c) gridLayout_->setColumnStretch(c, 0);
        for (int r = 0; r < gridLayout_->rowCount(); ++r) gridLayout_->setRowStretch(r, 0);
        for (size_t i = 0; i < cards_.size(); ++i)
            gridLayout_->addWidget(cards_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        for (int c = 0; c < columns; ++c) gridLayout_->setColumnStretch(c, 1);
        gridLayout_->setRowStretch(static_cast<int>((cards_.size() + columns - 1) / columns), 1);
        for (WatchTemplateCard* card : cards_) card->show();
    }
    // Each row is as tall as its tallest card needs at the column's width.
    const int columnWidth = std::max((room - (columns - 1) * kGap) / columns, WatchTemplateCard::minimumCardWidth);
    for (size_t first = 0; first < cards_.size(); first += static_cast<size_t>(columns)) {
        const size_t end = std::min(cards_.size(), first + static_cast<size_t>(columns));
        int height = WatchTemplateCard::minimumCardHeight;
        for (size_t i = first; i < end; ++i) height = std::max(height, cards_[i]->heightFor(columnWidth));
        for (size_t i = first; i < end; ++i) cards_[i]->setFixedHeight(height);
    }
}

bool WatchGalleryView::eventFilter(QObject* watched, QEvent* event) {
    // The columns follow the room the scroll view gives the grid.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) arrange();
    return QWidget::eventFilter(watched, event);
}
