#include "Features/Shelf/ShelfTile.h"

#include "UI/Components/DropTargetView.h"
#include "Features/Shelf/ShelfTileDrag.h"
#include "Features/Shelf/ShelfViewSupport.h"
#include "IslandCore/Clipboard/ClipboardSupport.h"
#include "IslandCore/Shelf/ShelfLayoutSupport.h"
#include "Platform/Log.h"
#include "Services/Shelf/ShelfService.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/ContextMenu.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QFile>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kCornerRadius = 10;
constexpr double kMissingOpacity = 0.45;
constexpr int kToolTipLimit = 300;
constexpr int kCaptionLimit = 40;
constexpr double kCardRadius = 8;
constexpr double kBatchCard = 44;
constexpr double kBatchThumbnail = 40;
constexpr double kCardStep = 7;
constexpr double kBadgeOffset = 20;
constexpr double kDragInset = 6;

using ShelfViewSupport::localized;

// Lays `layout`'s text out in lines of `width`, one under the other from the
// top at the font's line spacing: wrapped between words, and inside a word
// only where the word alone is wider than the line.
void wrap(QTextLayout& layout, double width, Qt::Alignment alignment) {
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

// The number of lines `text` wraps to at `width`.
int lineCount(const QString& text, const QFont& f, double width) {
    QTextLayout layout(text, f);
    wrap(layout, width, Qt::AlignLeft);
    return layout.lineCount();
}

// The text, cut with "…" in the middle (or at the end) on grapheme
// boundaries, keeping as much as still wraps to at most `lines`. Word joiners
// hold the ellipsis to the text on either side, so no line breaks at it: a
// word cut in two stays one piece on one line.
QString cutToLines(const QString& text, const QFont& f, double width, int lines, Qt::TextElideMode mode) {
    if (lines <= 0) return {};
    if (lineCount(text, f, width) <= lines) return text;
    std::vector<qsizetype> bounds;  // the graphemes' starts, and the end
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0; at = graphemes.toNextBoundary()) bounds.push_back(at);
    const qsizetype count = static_cast<qsizetype>(bounds.size()) - 1;
    const auto cut = [&](qsizetype keep) {
        const qsizetype head = mode == Qt::ElideRight ? keep : keep - keep / 2;
        const qsizetype tail = keep - head;
        QString cutText = text.left(bounds[static_cast<size_t>(head)]);
        if (mode == Qt::ElideRight)
            while (!cutText.isEmpty() && cutText.back().isSpace()) cutText.chop(1);
        return cutText + QStringLiteral("\u2060…\u2060") + text.mid(bounds[static_cast<size_t>(count - tail)]);
    };
    // The most graphemes kept that still fit.
    qsizetype low = 0, high = count - 1;
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (lineCount(cut(mid), f, width) <= lines)
            low = mid;
        else
            high = mid - 1;
    }
    return cut(low);
}

// Draws `text` wrapped to `frame`'s width from its top.
void drawWrapped(QPainter& painter, const QString& text, const QFont& f, const QRectF& frame, Qt::Alignment alignment) {
    QTextLayout layout(text, f);
    wrap(layout, frame.width(), alignment);
    layout.draw(&painter, frame.topLeft());
}

}  // namespace

const ShelfTile::Metrics ShelfTile::regular{4, 56, 10, 2, 80, 26, 6};
const ShelfTile::Metrics ShelfTile::compactMetrics{2, 36, 9, 1, 62, 12, 4};

ShelfTile::Metrics ShelfTile::compactFitting(int height) {
    if (height >= compactMetrics.size().height()) return compactMetrics;
    Metrics card = compactMetrics;
    card.gap = 0;
    card.titleLines = 0;
    card.titleHeight = 0;
    card.preview = std::clamp(height - 2 * card.padding, 16.0, compactMetrics.preview);
    card.titleWidth = card.preview;
    return card;
}

QSize ShelfTile::Metrics::size() const {
    const double width = std::max(preview, titleWidth) + 2 * padding;
    const double height = preview + gap + titleHeight + 2 * padding;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

ShelfTile::MenuFactory& ShelfTile::menuFactory() {
    static MenuFactory factory;
    return factory;
}

ShelfTile::DragRunner& ShelfTile::dragRunner() {
    static DragRunner runner = [](QDrag& drag) {
        return drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    };
    return runner;
}

ShelfTile::ShelfTile(ShelfService& service, SettingsStore& settings, bool compact, QWidget* parent)
    : QWidget(parent),
      service_(service),
      settings_(settings),
      compact_(compact),
      metrics_(compact ? compactMetrics : regular) {
    setFixedSize(metrics().size());
    setAttribute(Qt::WA_Hover, false);
}

void ShelfTile::configure(const ShelfItem& item, bool selected, bool missing) {
    const bool changed = !(item == item_) || selected != selected_ || missing != missing_;
    item_ = item;
    selected_ = selected;
    missing_ = missing;
    const void* before = thumbnailSource_;
    refreshThumbnail();
    if (changed) {
        updateToolTip();
        setAccessibleName(QString::fromStdString(item_.title));
        setAccessibleDescription(selected_ ? QStringLiteral("selected") : QString());
    }
    if (changed || before != thumbnailSource_) update();
}

void ShelfTile::refreshThumbnail() {
    const auto& thumbnails = service_.thumbnails().value();
    const auto it = thumbnails.find(item_.id);
    const void* source = it == thumbnails.end() || !it->second ? nullptr : it->second.get();
    if (source == thumbnailSource_) return;
    thumbnailSource_ = source;
    thumbnail_ = source ? ShelfViewSupport::imageOf(*it->second) : QImage();
}

void ShelfTile::updateToolTip() {
    QString tip;
    if (item_.kind == ShelfItem::Kind::text)
        tip = QString::fromStdString(ClipboardSupport::preview(item_.text.value_or(""), kToolTipLimit));
    else if (item_.path)
        tip = QString::fromStdString(*item_.path);
    else if (item_.text)
        tip = QString::fromStdString(*item_.text);
    else
        tip = QString::fromStdString(item_.title);
    setToolTip(tip);
}

void ShelfTile::setMetrics(const Metrics& metrics) {
    if (metrics.size() == metrics_.size() && metrics.titleLines == metrics_.titleLines &&
        metrics.preview == metrics_.preview)
        return;
    metrics_ = metrics;
    setFixedSize(metrics_.size());
    update();
}

QString ShelfTile::drawnTitle() const {
    const Metrics& m = metrics();
    if (m.titleLines <= 0) return {};
    return cutToLines(QString::fromStdString(item_.title), ShelfViewSupport::font(m.titleSize, QFont::Medium),
                      m.titleWidth, m.titleLines, Qt::ElideMiddle);
}

QString ShelfTile::caption() const {
    if (item_.kind != ShelfItem::Kind::text || !item_.text) return {};
    return QString::fromStdString(ClipboardSupport::preview(*item_.text, kCaptionLimit));
}

// ---- drawing

void ShelfTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (missing_) painter.setOpacity(kMissingOpacity);
    const Metrics& m = metrics();
    const QRectF bounds(rect());

    // A preview alone stands on the island's black, as the quick launch's
    // icons do, and shows its card only while selected.
    painter.setPen(Qt::NoPen);
    if (m.titleLines > 0 || selected_) {
        painter.setBrush(selected_ ? DesignTokens::Palette::controlSelected : DesignTokens::Palette::control);
        painter.drawRoundedRect(bounds, kCornerRadius, kCornerRadius);
    }

    const double contentWidth = bounds.width() - 2 * m.padding;
    const QRectF preview(m.padding + (contentWidth - m.preview) / 2, m.padding, m.preview, m.preview);
    paintPreview(painter, preview);

    const QRectF titleFrame(m.padding + (contentWidth - m.titleWidth) / 2, preview.bottom() + m.gap, m.titleWidth,
                            m.titleHeight);
    painter.setPen(DesignTokens::Palette::primaryText);
    drawWrapped(painter, drawnTitle(), ShelfViewSupport::font(m.titleSize, QFont::Medium), titleFrame,
                Qt::AlignHCenter);

    if (missing_) paintMissingBadge(painter);
}

void ShelfTile::paintPreview(QPainter& painter, const QRectF& frame) const {
    switch (item_.kind) {
    case ShelfItem::Kind::file:
    case ShelfItem::Kind::image:
        if (!thumbnail_.isNull()) {
            const QSizeF fitted = QSizeF(thumbnail_.size()).scaled(frame.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
                              thumbnail_);
        } else {
            paintSymbolCard(painter, frame, "doc", {});
        }
        break;
    case ShelfItem::Kind::text: paintSymbolCard(painter, frame, "text.alignleft", caption()); break;
    case ShelfItem::Kind::link: paintSymbolCard(painter, frame, "link", {}); break;
    case ShelfItem::Kind::batch: paintBatch(painter, frame); break;
    }
}

void ShelfTile::paintSymbolCard(QPainter& painter, const QRectF& frame, const char* symbol,
                                const QString& caption) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::Palette::white(0.08f));
    painter.drawRoundedRect(frame, kCardRadius, kCardRadius);
    if (!caption.isEmpty()) {
        const QFont captionFont = ShelfViewSupport::font(7, QFont::Normal);
        const QRectF box = frame.adjusted(4, 4, -4, -4);
        // The whole lines that fit, at most five, from the top left; a caption
        // longer than that ends in "…".
        const int lines = std::min(5, static_cast<int>(box.height() / QFontMetricsF(captionFont).lineSpacing()));
        if (lines > 0) {
            painter.save();
            painter.setPen(DesignTokens::Palette::secondaryText);
            drawWrapped(painter, cutToLines(caption, captionFont, box.width(), lines, Qt::ElideRight), captionFont, box,
                        Qt::AlignLeft);
            painter.restore();
        }
    } else {
        SymbolTable::paint(painter, frame, symbol, 20, DesignTokens::Palette::secondaryText);
    }
}

void ShelfTile::paintBatch(QPainter& painter, const QRectF& frame) const {
    const std::int64_t n = item_.children ? static_cast<std::int64_t>(item_.children->size()) : 0;
    const QPointF centre = frame.center();
    for (std::int64_t i = 0; i < std::min<std::int64_t>(n, 3); ++i) {
        painter.save();
        painter.translate(centre);
        painter.rotate(static_cast<double>(i - 1) * kCardStep);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::Palette::white(static_cast<float>(0.10 + 0.05 * static_cast<double>(i))));
        painter.drawRoundedRect(QRectF(-kBatchCard / 2, -kBatchCard / 2, kBatchCard, kBatchCard), kCardRadius,
                                kCardRadius);
        painter.restore();
    }
    if (!thumbnail_.isNull()) {
        const QSizeF fitted =
            QSizeF(thumbnail_.size()).scaled(QSizeF(kBatchThumbnail, kBatchThumbnail), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), thumbnail_);
    }
    // The count on an accent circle, 20 points right and up from the centre.
    const QFont badgeFont = ShelfViewSupport::font(10, QFont::Bold);
    const QString count = QString::number(n);
    const QFontMetricsF metrics(badgeFont);
    const double side = std::max(metrics.horizontalAdvance(count), metrics.height()) + 8;
    const QRectF badge(centre.x() + kBadgeOffset - side / 2, centre.y() - kBadgeOffset - side / 2, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::Palette::accent);
    painter.drawEllipse(badge);
    painter.setPen(Qt::black);
    painter.setFont(badgeFont);
    painter.drawText(badge, Qt::AlignCenter, count);
}

void ShelfTile::paintMissingBadge(QPainter& painter) const {
    const QFont badgeFont = ShelfViewSupport::font(8, QFont::Bold);
    const QString text = localized("Missing");
    const QFontMetricsF metrics(badgeFont);
    const QSizeF size(metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
    const QRectF capsule(width() - 4 - size.width(), 4, size.width(), size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::Palette::badge);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(DesignTokens::Palette::primaryText);
    painter.setFont(badgeFont);
    painter.drawText(capsule, Qt::AlignCenter, text);
}

// ---- the mouse

void ShelfTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressAt_ = event->position();
    dragging_ = false;
    const bool extend = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    pressExtended_ = extend;
    if (!service_.selection().value().contains(item_.id) || extend) service_.select(item_.id, extend);
    event->accept();
}

void ShelfTile::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ || !pressAt_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF moved = event->position() - *pressAt_;
    if (!ShelfLayoutSupport::exceedsDragThreshold(moved.x(), moved.y())) return;
    dragging_ = true;
    beginDrag();
}

void ShelfTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (!dragging_ && pressAt_ && !pressExtended_) {
        // A plain click collapses the selection to this item.
        if (service_.selection().value() != ShelfService::ItemIDs{item_.id}) service_.select(item_.id, false);
    }
    pressAt_.reset();
}

void ShelfTile::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The second press opens; its release changes nothing.
    pressAt_.reset();
    dragging_ = false;
    service_.open(service_.targets(item_.id));
}

void ShelfTile::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (!service_.selection().value().contains(item_.id)) service_.select(item_.id, false);
    if (!menuFactory()) return;
    if (ContextMenu* menu = menuFactory()(service_.targets(item_.id), service_, this)) menu->open(event->globalPos());
}

void ShelfTile::beginDrag() {
    const std::vector<ShelfItem> targets = service_.targets(item_.id);
    PasteboardContents contents = service_.pasteboardContents(targets);
    // Files first, then links.
    std::stable_partition(contents.urls.begin(), contents.urls.end(),
                          [](const URL& url) { return url.filePath().has_value(); });
    std::int64_t writers = static_cast<std::int64_t>(contents.urls.size());
    for (const auto& target : targets)
        for (const auto& leaf : target.leaves())
            if (leaf.kind == ShelfItem::Kind::text && leaf.text) ++writers;
    const auto& mimeDataFor = DropTargetView::mimeConversion().mimeDataFor;
    if (writers == 0 || !mimeDataFor) return;

    QMimeData* mime = mimeDataFor(contents);
    mime->setData(QString::fromLatin1(DropTargetView::kTileDragType), QByteArray("1"));

    // One image, fanned 4 points right and down per item (at most four times).
    const QRectF frame = QRectF(rect()).adjusted(kDragInset, kDragInset, -kDragInset, -kDragInset);
    const double spread = ShelfLayoutSupport::fanOffset(writers - 1);
    const double ratio = devicePixelRatioF();
    QPixmap pixmap(QSize(static_cast<int>(std::ceil((frame.width() + spread) * ratio)),
                         static_cast<int>(std::ceil((frame.height() + spread) * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (std::int64_t i = std::min<std::int64_t>(writers - 1, 4); i >= 0; --i) {
            const double offset = ShelfLayoutSupport::fanOffset(i);
            const QRectF slot(offset, offset, frame.width(), frame.height());
            if (!thumbnail_.isNull()) {
                const QSizeF fitted = QSizeF(thumbnail_.size()).scaled(slot.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(slot.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
                                  thumbnail_);
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(DesignTokens::Palette::popup);
                painter.drawRoundedRect(slot, kCardRadius, kCardRadius);
                SymbolTable::paint(painter, slot, "doc", 20, DesignTokens::Palette::secondaryText);
            }
        }
    }

    // Qt deletes the drag once the receiver is done with it, which on X11 is
    // after exec() returns: the receiver asks for the data after the drop. It
    // hangs on the window, since this tile goes away when its item leaves.
    auto* drag = new QDrag(window());
    drag->setMimeData(mime);
    drag->setPixmap(pixmap);
    if (pressAt_) drag->setHotSpot((*pressAt_ - frame.topLeft()).toPoint());

    std::set<UUID> ids;
    for (const auto& target : targets) ids.insert(target.id);
    draggedIDs_ = ids;
    ShelfTileDrag::Session session(ids);
    // The drag runs its own event loop, in which the tile may go away: from
    // here on only what outlives it is used.
    ShelfService& service = service_;
    SettingsStore& settings = settings_;
    QPointer<ShelfTile> self(this);
    const Qt::DropAction result = dragRunner()(*drag);
    if (self) draggedIDs_.clear();

    // A drop on one of our destination chips removes the items itself, once its copy is done.
    if (session.claimed()) return;
    if (result != Qt::IgnoreAction && settings.shelfRemoveAfterDrag.value()) {
        // The receiver may read the files later: the shelf's own copies go to the trash.
        service.remove(ids, [](const std::filesystem::path& file) {
            if (!QFile::moveToTrash(QString::fromStdString(file.string())))
                Log::app().error("Moving %{public}s to the trash failed", file.filename().string());
        });
    } else {
        service.refreshMissing();
    }
}
