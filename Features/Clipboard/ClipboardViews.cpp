#include "Features/Clipboard/ClipboardViews.h"

#include "IslandCore/Clipboard/ClipboardSupport.h"
#include "IslandCore/Foundation/RelativeDateText.h"
#include "Island/WidgetView.h"
#include "Platform/MainQueue.h"
#include "Platform/Workspace.h"
#include "Services/Clipboard/ClipboardService.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandCommands.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/ContextMenu.h"
#include "UI/Components/EmptyStateView.h"
#include "UI/Components/IconButton.h"
#include "UI/Components/SymbolTable.h"
#include "UI/Components/SymbolView.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "UI/RebuiltContent.h"
#include "UI/LabelSupport.h"
#include "UI/SeeThrough.h"

#include <QCache>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

using LabelSupport::localized;
using LabelSupport::text;

constexpr int kRowSpacing = 2;
constexpr double kThumbnailRadius = 5;
constexpr double kRowRadius = 7;
constexpr int kTitleLimit = 160;

Date now() { return MainQueue::shared().now(); }

QFont subtitleFont() {
    QFont font = DesignTokens::Typography::body();
    font.setPointSizeF(10);
    return font;
}

// Decoded thumbnails by image file name: scaled down when decoded, so a few
// hundred of them stay small; the cache drops the least recently used.
QCache<QString, QImage>& thumbnailCache() {
    static QCache<QString, QImage> cache(8 * 1024 * 1024);
    return cache;
}

QPixmap thumbnailFor(ClipboardService& service, const ClipboardEntry& entry, double devicePixelRatio) {
    if (entry.kind != ClipboardEntry::Kind::image || !entry.imageFile) return {};
    const QString key = text(*entry.imageFile) + QLatin1Char('@') + QString::number(devicePixelRatio);
    if (QImage* cached = thumbnailCache().object(key)) return QPixmap::fromImage(*cached);
    const auto bytes = service.image(entry);
    if (!bytes) return {};
    QByteArray data(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    const int side = qCeil(ClipboardRow::thumbnailSize * devicePixelRatio);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        // Scaled to fill the square: the shorter side becomes `side`.
        const double scale = std::max(double(side) / full.width(), double(side) / full.height());
        if (scale < 1) reader.setScaledSize(QSize(qCeil(full.width() * scale), qCeil(full.height() * scale)));
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    auto* stored = new QImage(image);
    thumbnailCache().insert(key, stored, std::max<qsizetype>(1, stored->sizeInBytes() / 1024));
    return QPixmap::fromImage(image);
}

std::string applicationName(Workspace& workspace, const std::string& id) {
    const auto entry = workspace.application(id);
    if (!entry || entry->name.empty()) return {};
    std::string name = entry->name;
    for (auto at = name.find(".app"); at != std::string::npos; at = name.find(".app")) name.erase(at, 4);
    return name;
}

void drawRoundedFill(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// What a click on a row (and the menu's "Paste") does: close the island and
// pick the entry as Return does; the service decides whether it is pasted.
std::function<void()> clickAction(ClipboardService& service, const ClipboardEntry& entry) {
    return [&service, entry] {
        IslandCommands::shared().dismiss();
        service.choose(entry, false);
    };
}

// Runs a context-menu item (as ClipboardRow::menuItems names it) for the
// entry with `id`, found again in the history: nothing when it is gone, and
// "Pin" or "Unpin" only when the entry is not yet so.
void runEntryItem(ClipboardService& service, const UUID& id, const QString& item) {
    const auto& entries = service.entries().value();
    const auto found = std::find_if(entries.begin(), entries.end(), [&id](const auto& e) { return e.id == id; });
    if (found == entries.end()) return;
    // A copy: the service replaces its list as it acts.
    const ClipboardEntry entry = *found;
    if (item == localized("Paste")) {
        clickAction(service, entry)();
    } else if (item == localized("Paste as Plain Text")) {
        IslandCommands::shared().dismiss();
        service.choose(entry, true);
    } else if (item == localized("Copy")) {
        service.copy(entry, false);
    } else if (item == localized("Add to Shelf")) {
        service.addToShelf(entry);
    } else if ((item == localized("Pin") && !entry.isPinned) || (item == localized("Unpin") && entry.isPinned)) {
        service.togglePin(entry);
    } else if (item == localized("Delete")) {
        service.remove(entry);
    }
}

EmptyStateView* makeEmptyState(bool searching, QWidget* parent) {
    if (searching)
        return new EmptyStateView("doc.on.clipboard", localized("No matches"), localized("Try a different search"),
                                  parent);
    return new EmptyStateView("doc.on.clipboard", localized("Nothing copied yet"),
                              localized("Text, links, images and files you copy appear here"), parent);
}

}  // namespace

// ---- row

ClipboardRow::ClipboardRow(const ClipboardEntry& entry, ClipboardService& service, Workspace& workspace,
                           bool highlighted, std::function<void()> action, QWidget* parent)
    : QWidget(parent),
      entry_(std::make_unique<ClipboardEntry>(entry)),
      service_(service),
      highlighted_(highlighted),
      action_(std::move(action)) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    title_ = title(entry);
    subtitle_ = subtitle(entry, now(), workspace);
    picture_ = thumbnailFor(service, entry, devicePixelRatioF());
    setAccessibleName(title_);
    setAccessibleDescription(subtitle_);
    pin_ = new IconButton(
        "pin", localized("Pin"), DesignTokens::Palette::secondaryText, [this] { service_.togglePin(*entry_); }, this);
    updatePin();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

ClipboardRow::~ClipboardRow() = default;

QString ClipboardRow::title(const ClipboardEntry& entry) {
    switch (entry.kind) {
    case ClipboardEntry::Kind::text:
    case ClipboardEntry::Kind::link:
        return text(
            ClipboardSupport::preview(entry.text ? std::string_view(*entry.text) : std::string_view(), kTitleLimit));
    case ClipboardEntry::Kind::image: return localized("Image");
    case ClipboardEntry::Kind::files: {
        QStringList names;
        if (entry.filePaths)
            for (const auto& path : *entry.filePaths) names << text(std::filesystem::path(path).filename().string());
        if (names.size() == 1) return names.front();
        return LabelSupport::localizedCount("%d file", "%d files", names.size()) + QStringLiteral(" \u2014 ") +
               names.join(QStringLiteral(", "));
    }
    }
    return {};
}

QString ClipboardRow::subtitle(const ClipboardEntry& entry, Date at, Workspace& workspace) {
    const QString age = text(RelativeDateText::named(entry.copiedAt, at, LabelSupport::localeID()));
    if (entry.sourceBundleID) {
        const std::string name = applicationName(workspace, *entry.sourceBundleID);
        if (!name.empty()) return text(name) + QStringLiteral(" \u00b7 ") + age;
    }
    return age;
}

QStringList ClipboardRow::menuItems(const ClipboardEntry& entry) {
    QStringList items{localized("Paste")};
    if (entry.kind == ClipboardEntry::Kind::text || entry.kind == ClipboardEntry::Kind::link)
        items << localized("Paste as Plain Text");
    items << localized("Copy") << localized("Add to Shelf") << (entry.isPinned ? localized("Unpin") : localized("Pin"))
          << localized("Delete");
    return items;
}

void ClipboardRow::runMenuItem(const QString& item) { runEntryItem(service_, entry_->id, item); }

void ClipboardRow::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    update();
}

void ClipboardRow::updatePin() {
    const bool pinned = entry_->isPinned;
    pin_->setSystemImage(pinned ? "pin.fill" : "pin");
    pin_->setTint(pinned ? DesignTokens::Palette::accent : DesignTokens::Palette::secondaryText);
    pin_->setLabel(pinned ? localized("Unpin") : localized("Pin"));
    pin_->setVisible(pinned || hovering_);
}

QSize ClipboardRow::sizeHint() const { return minimumSizeHint() + QSize(0, 8); }

QSize ClipboardRow::minimumSizeHint() const {
    const int textHeight =
        QFontMetrics(DesignTokens::Typography::body()).height() + 1 + QFontMetrics(subtitleFont()).height();
    return {240, std::max(thumbnailSize, textHeight)};
}

void ClipboardRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (highlighted_ || hovering_) drawRoundedFill(painter, rect(), kRowRadius, DesignTokens::Palette::controlHover);

    const QRectF thumb(8, (height() - thumbnailSize) / 2.0, thumbnailSize, thumbnailSize);
    if (!picture_.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(thumb, kThumbnailRadius, kThumbnailRadius);
        painter.save();
        painter.setClipPath(clip);
        // Scaled to fill, centred.
        const QSizeF size = QSizeF(picture_.size()).scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawPixmap(QRectF(thumb.center() - QPointF(size.width() / 2, size.height() / 2), size), picture_,
                           QRectF(picture_.rect()));
        painter.restore();
        painter.setPen(QPen(DesignTokens::Palette::hairline, 0.5));
        painter.drawRoundedRect(thumb.adjusted(0.25, 0.25, -0.25, -0.25), kThumbnailRadius, kThumbnailRadius);
    } else {
        drawRoundedFill(painter, thumb, kThumbnailRadius, DesignTokens::Palette::control);
        const char* symbol = entry_->kind == ClipboardEntry::Kind::text    ? "text.alignleft"
                             : entry_->kind == ClipboardEntry::Kind::link  ? "link"
                             : entry_->kind == ClipboardEntry::Kind::image ? "photo"
                                                                           : "doc";
        SymbolTable::paint(painter, thumb, symbol, 11, DesignTokens::Palette::secondaryText);
    }

    const int textLeft = 8 + thumbnailSize + 8;
    const int textRight = width() - 8 - (pin_->isVisible() ? pin_->width() + 8 : 0);
    const int textWidth = std::max(0, textRight - textLeft);
    const QFont titleFont = DesignTokens::Typography::body();
    const QFont smallFont = subtitleFont();
    const QFontMetrics titleMetrics(titleFont), smallMetrics(smallFont);
    const int block = titleMetrics.height() + 1 + smallMetrics.height();
    const int top = (height() - block) / 2;
    painter.setFont(titleFont);
    painter.setPen(DesignTokens::Palette::primaryText);
    painter.drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title_, Qt::ElideRight, textWidth));
    painter.setFont(smallFont);
    painter.setPen(DesignTokens::Palette::tertiaryText);
    painter.drawText(QRect(textLeft, top + titleMetrics.height() + 1, textWidth, smallMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(subtitle_, Qt::ElideRight, textWidth));

    pin_->move(width() - 8 - pin_->width(), (height() - pin_->height()) / 2);
}

void ClipboardRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovering_ = true;
    updatePin();
    update();
}

void ClipboardRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovering_ = false;
    updatePin();
    update();
}

// The press of a click on the row: its release, on the row, runs the action.
void ClipboardRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
}

void ClipboardRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) {
        action_();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// The menu's items name the entry by id: a copy that rebuilds the list while
// the menu is open deletes this row, not the entry.
void ClipboardRow::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new ContextMenu(this);
    ClipboardService& service = service_;
    const UUID id = entry_->id;
    for (const QString& item : menuItems(*entry_)) {
        if (item == localized("Delete")) menu->addSeparator();
        menu->addItem(item, [&service, id, item] { runEntryItem(service, id, item); });
    }
    menu->open(event->globalPos());
}

// ---- expanded view

ClipboardExpandedView::ClipboardExpandedView(ClipboardService& service, Workspace& workspace, QWidget* parent)
    : QWidget(parent), service_(service), workspace_(workspace), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kRowSpacing);
    service_.entries()
        .publisher()
        .sink([this](const auto&) {
            QMetaObject::invokeMethod(
                this, [this] { rebuild(); }, Qt::QueuedConnection);
        })
        .store(subscriptions_);
    rebuild();
}

void ClipboardExpandedView::rebuild() {
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const auto& entries = service_.entries().value();
    if (entries.empty()) {
        layout_->addWidget(makeEmptyState(false, this));
        return;
    }
    for (size_t i = 0; i < entries.size() && i < 2; ++i)
        layout_->addWidget(
            new ClipboardRow(entries[i], service_, workspace_, false, clickAction(service_, entries[i]), this));
    layout_->addStretch(1);
    showRowsThatFit();
}

void ClipboardExpandedView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showRowsThatFit();
}

// The newest row always shows (in a short island without its padding); the
// next only where it fits whole below it.
void ClipboardExpandedView::showRowsThatFit() {
    const std::vector<ClipboardRow*> shown = rows();
    RebuiltContent::showWholeRows(std::vector<QWidget*>(shown.begin(), shown.end()), kRowSpacing, height());
}

std::vector<ClipboardRow*> ClipboardExpandedView::rows() const {
    std::vector<ClipboardRow*> out;
    for (int i = 0; i < layout_->count(); ++i)
        if (auto* row = qobject_cast<ClipboardRow*>(layout_->itemAt(i)->widget())) out.push_back(row);
    return out;
}

EmptyStateView* ClipboardExpandedView::emptyState() const {
    for (int i = 0; i < layout_->count(); ++i)
        if (auto* empty = qobject_cast<EmptyStateView*>(layout_->itemAt(i)->widget())) return empty;
    return nullptr;
}

// ---- search field

ClipboardSearchField::ClipboardSearchField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setFont(DesignTokens::Typography::body());
    setPlaceholderText(localized("Search clipboard history"));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, DesignTokens::Palette::primaryText);
    colours.setColor(QPalette::PlaceholderText, DesignTokens::Palette::tertiaryText);
    setPalette(colours);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void ClipboardSearchField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    hold_.take();
}

void ClipboardSearchField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    hold_.release();
}

// ---- full view

namespace {

// The search bar's rounded backdrop.
class SearchBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        drawRoundedFill(painter, rect(), 8, DesignTokens::Palette::control);
    }
};

}  // namespace

ClipboardFullView::ClipboardFullView(ClipboardService& service, Workspace& workspace, QWidget* parent,
                                     std::shared_ptr<std::int64_t> focusTaken)
    : QWidget(parent), service_(service), workspace_(workspace), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);

    auto* bar = new SearchBar(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(10, 5, 10, 5);
    barRow->setSpacing(8);
    barRow->addWidget(new SymbolView("magnifyingglass", 12, DesignTokens::Palette::tertiaryText, bar));
    search_ = new ClipboardSearchField(bar);
    barRow->addWidget(search_, 1);
    paused_ = new QWidget(bar);
    auto* pausedRow = new QHBoxLayout(paused_);
    pausedRow->setContentsMargins(0, 0, 0, 0);
    pausedRow->setSpacing(4);
    pausedRow->addWidget(new SymbolView("pause.circle.fill", 11, DesignTokens::Palette::accent, paused_));
    pausedRow->addWidget(
        LabelSupport::makeLabel(DesignTokens::Typography::caption(), DesignTokens::Palette::accent, paused_));
    static_cast<QLabel*>(pausedRow->itemAt(1)->widget())->setText(localized("Paused"));
    barRow->addWidget(paused_);
    pauseButton_ = new ToolbarTextButton(
        localized("Pause"),
        [] {
            auto& paused = SettingsStore::shared().clipboardPaused;
            paused.set(!paused.value());
        },
        bar);
    barRow->addWidget(pauseButton_);
    clearButton_ = new ToolbarTextButton(
        localized("Clear"), [this] { service_.clearHistory(); }, bar);
    barRow->addWidget(clearButton_);
    layout_->addWidget(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SeeThrough::apply(*scroll_);
    list_ = new QWidget(scroll_);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(kRowSpacing);
    listLayout_->addStretch(1);
    scroll_->setWidget(list_);
    layout_->addWidget(scroll_, 1);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Near the end of what is built: build the next batch.
        if (value + 2 * scroll_->viewport()->height() >= scroll_->verticalScrollBar()->maximum())
            buildMoreRows(int(rows_.size()) + rowBatch);
    });

    connect(search_, &QLineEdit::textChanged, this, [this] {
        highlighted_ = 0;
        rebuild();
    });
    search_->installEventFilter(this);

    service_.entries()
        .publisher()
        .sink([this](const auto&) {
            QMetaObject::invokeMethod(
                this, [this] { rebuild(); }, Qt::QueuedConnection);
        })
        .store(subscriptions_);
    if (!focusTaken) focusTaken = std::make_shared<std::int64_t>(service_.focusSearchToken().value());
    // The current value arrives at once on subscribing: it moves the focus
    // only when no view took it yet.
    service_.focusSearchToken()
        .publisher()
        .sink([this, focusTaken](std::int64_t token) {
            if (token <= *focusTaken) return;
            *focusTaken = token;
            QMetaObject::invokeMethod(
                this, [this] { search_->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
        })
        .store(subscriptions_);
    SettingsStore::shared()
        .clipboardPaused.publisher()
        .sink([this](const auto&) {
            QMetaObject::invokeMethod(
                this, [this] { refreshPaused(); }, Qt::QueuedConnection);
        })
        .store(subscriptions_);
    refreshPaused();
    rebuild();
}

ClipboardFullView::~ClipboardFullView() { search_->releaseHold(); }

std::vector<ClipboardEntry> ClipboardFullView::results() const {
    const auto& entries = service_.entries().value();
    std::vector<ClipboardEntry> out;
    for (size_t index : found()) out.push_back(entries[index]);
    return out;
}

std::vector<size_t> ClipboardFullView::found() const { return service_.search(search_->text().toStdString()); }

EmptyStateView* ClipboardFullView::emptyState() const { return empty_; }

std::vector<ClipboardRow*> ClipboardFullView::rows() const { return rows_; }

void ClipboardFullView::refreshPaused() {
    const bool paused = SettingsStore::shared().clipboardPaused.value();
    paused_->setVisible(paused);
    pauseButton_->setText(paused ? localized("Resume") : localized("Pause"));
    pauseButton_->updateGeometry();
}

void ClipboardFullView::rebuild() {
    for (ClipboardRow* row : rows_) row->deleteLater();
    rows_.clear();
    if (empty_) {
        empty_->deleteLater();
        empty_ = nullptr;
    }
    shown_ = results();
    if (shown_.empty()) {
        // The raw query decides: blanks over an empty history are a search that found nothing.
        empty_ = makeEmptyState(!search_->text().isEmpty(), this);
        layout_->addWidget(empty_, 1);
        scroll_->hide();
        return;
    }
    scroll_->show();
    buildMoreRows(std::max(rowBatch, highlighted_ + 1));
}

void ClipboardFullView::buildMoreRows(int atLeast) {
    const int target = std::min<int>(atLeast, int(shown_.size()));
    while (int(rows_.size()) < target) {
        const size_t index = rows_.size();
        const ClipboardEntry& entry = shown_[index];
        auto* row = new ClipboardRow(entry, service_, workspace_, int(index) == highlighted_,
                                     clickAction(service_, entry), list_);
        // A list longer than the view scrolls: its rows keep their padded
        // height rather than shrink to their minimum to fit it.
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Before the closing stretch.
        listLayout_->insertWidget(listLayout_->count() - 1, row);
        rows_.push_back(row);
    }
}

bool ClipboardFullView::move(int step) {
    const int count = int(found().size());
    if (count == 0) return false;
    const int next = std::clamp(highlighted_ + step, 0, count - 1);
    if (next != highlighted_) {
        if (highlighted_ < int(rows_.size())) rows_[size_t(highlighted_)]->setHighlighted(false);
        highlighted_ = next;
        buildMoreRows(highlighted_ + 1);
        if (highlighted_ < int(rows_.size())) rows_[size_t(highlighted_)]->setHighlighted(true);
        scrollToHighlight();
    }
    return true;
}

void ClipboardFullView::scrollToHighlight() {
    if (highlighted_ < 0 || highlighted_ >= int(rows_.size())) return;
    scroll_->ensureWidgetVisible(rows_[size_t(highlighted_)], 0, 0);
}

void ClipboardFullView::chooseHighlighted(bool plain) {
    const auto indices = found();
    if (highlighted_ < 0 || highlighted_ >= int(indices.size())) return;
    // Dismissing may change the history: choose a copy of the entry.
    const ClipboardEntry entry = service_.entries().value()[indices[size_t(highlighted_)]];
    IslandCommands::shared().dismiss();
    service_.choose(entry, plain);
}

void ClipboardFullView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (move(event->key() == Qt::Key_Down ? 1 : -1)) return;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat()) chooseHighlighted(event->modifiers() & Qt::AltModifier);
        return;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

bool ClipboardFullView::eventFilter(QObject* watched, QEvent* event) {
    // The field would take Return (submit) and the arrows itself: the list's keys come first.
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) return move(key->key() == Qt::Key_Down ? 1 : -1);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (!key->isAutoRepeat()) chooseHighlighted(key->modifiers() & Qt::AltModifier);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ClipboardFullView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    search_->releaseHold();
}

// ---- registration

void ClipboardViews::registerViews(FeatureRegistry& registry, ClipboardService& service, Workspace& workspace) {
    auto focusTaken = std::make_shared<std::int64_t>(0);
    registry.setViewFactory(
        "clipboard",
        [focusTaken, &service, &workspace](FeatureModule&, FeatureViewKind kind) -> std::unique_ptr<FeatureView> {
            if (kind == FeatureViewKind::expanded)
                return std::make_unique<WidgetView>(new ClipboardExpandedView(service, workspace));
            return std::make_unique<WidgetView>(new ClipboardFullView(service, workspace, nullptr, focusTaken));
        });
}
