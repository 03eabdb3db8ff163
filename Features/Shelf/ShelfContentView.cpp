#include "Features/Shelf/ShelfContentView.h"

#include "Features/Shelf/ShelfActionBar.h"
#include "Features/Shelf/ShelfDestinationsRow.h"
#include "Features/Shelf/ShelfDropPrompt.h"
#include "Features/Shelf/ShelfTile.h"
#include "Features/Shelf/ShelfViewSupport.h"
#include "IslandCore/Shelf/ShelfLayoutSupport.h"
#include "Services/Shelf/ShelfService.h"
#include "UI/Components/RowEdgeFade.h"
#include "UI/Components/SidewaysWheel.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSpacing = 8;
constexpr double kRowInset = 2;
constexpr double kRingRadius = 14;

// The accent ring over a shelf that a drag hovers; it takes no mouse events.
class DropRing final : public QWidget {
public:
    DropRing(const double& opacity, QWidget* parent) : QWidget(parent), opacity_(opacity) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (opacity_ <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity_);
        painter.setPen(QPen(DesignTokens::Palette::accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRingRadius, kRingRadius);
    }

private:
    const double& opacity_;
};

}  // namespace

// ---- tile area

ShelfTileArea::ShelfTileArea(ShelfService& service, SettingsStore& settings, Axis axis, bool compact, QWidget* parent)
    : QScrollArea(parent), service_(service), settings_(settings), axis_(axis), compact_(compact) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    canvas_ = new QWidget;
    setWidget(canvas_);
    // setWidget() turns the background filling on; the island shows through.
    canvas_->setAutoFillBackground(false);
    auto relayoutOnScroll = [this](int) { relayout(); };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, relayoutOnScroll);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, relayoutOnScroll);
    const QSize tile = (compact_ ? ShelfTile::compactMetrics : ShelfTile::regular).size();
    // A row is a tile high, lower only where the island is shorter than a tile,
    // and scrolls by the wheel, which most mice turn only up and down.
    if (axis_ == Axis::row) {
        setMaximumHeight(tile.height());
        SidewaysWheel::install(*this);
    }
    // The island's row fades into the island's black where it runs on past an edge.
    if (axis_ == Axis::row && compact_) edgeFade_ = new RowEdgeFade(this);
    setSizePolicy(QSizePolicy::Expanding, axis_ == Axis::row ? QSizePolicy::Maximum : QSizePolicy::Expanding);
}

QSize ShelfTileArea::sizeHint() const {
    const QSize tile = (compact_ ? ShelfTile::compactMetrics : ShelfTile::regular).size();
    return axis_ == Axis::row ? QSize(tile.width() * 4, tile.height()) : QSize(tile.width() * 4, tile.height() * 2);
}

void ShelfTileArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    relayout();
}

std::vector<ShelfTile*> ShelfTileArea::shownTiles() const {
    std::vector<ShelfTile*> out;
    for (ShelfTile* tile : pool_)
        if (!tile->isHidden()) out.push_back(tile);
    return out;
}

void ShelfTileArea::relayout() {
    const auto& items = service_.items().value();
    const auto& selection = service_.selection().value();
    const auto& missing = service_.missing().value();
    const std::int64_t count = static_cast<std::int64_t>(items.size());
    const QSize view = viewport()->size();
    // The island's row may be lower than a tile: its cards then fit its height.
    const ShelfTile::Metrics metrics = axis_ == Axis::row && compact_ ? ShelfTile::compactFitting(view.height())
                                       : compact_                     ? ShelfTile::compactMetrics
                                                                      : ShelfTile::regular;
    const QSize tile = metrics.size();

    // Where cell i goes, and which cells are in view.
    std::function<QPoint(std::int64_t)> place;
    ShelfLayoutSupport::CellRange range;
    if (axis_ == Axis::row) {
        const double pitch = tile.width() + kSpacing;
        const int width = count == 0 ? 0 : static_cast<int>(2 * kRowInset + count * pitch - kSpacing);
        canvas_->resize(std::max(width, view.width()), std::max(tile.height(), view.height()));
        const int top = std::max(0, (view.height() - tile.height()) / 2);
        place = [=](std::int64_t i) { return QPoint(static_cast<int>(kRowInset + i * pitch), top); };
        const double from = horizontalScrollBar()->value();
        range =
            ShelfLayoutSupport::visibleCells(count, 1, tile.width(), kSpacing, kRowInset, from, from + view.width());
        if (edgeFade_) {
            edgeFade_->setGeometry(viewport()->geometry());
            edgeFade_->raise();
            edgeFade_->setEdges(from > 0, from + view.width() < width);
        }
    } else {
        // A column is never narrower than the tile it holds.
        const auto columns = ShelfLayoutSupport::gridColumns(view.width(), std::max(84, tile.width()));
        columns_ = columns.count;
        columnWidth_ = columns.width;
        const std::int64_t rows = (count + columns.count - 1) / columns.count;
        const double gridWidth = columns.count * columns.width + (columns.count - 1) * kSpacing;
        const double left = std::max(0.0, (view.width() - gridWidth) / 2);
        const int height = rows == 0 ? 0 : static_cast<int>(rows * (tile.height() + kSpacing) - kSpacing);
        canvas_->resize(view.width(), std::max(height, view.height()));
        place = [=](std::int64_t i) {
            const std::int64_t row = i / columns.count, column = i % columns.count;
            const double x = left + column * (columns.width + kSpacing) + (columns.width - tile.width()) / 2;
            return QPoint(static_cast<int>(std::round(x)), static_cast<int>(row * (tile.height() + kSpacing)));
        };
        const double from = verticalScrollBar()->value();
        range = ShelfLayoutSupport::visibleCells(count, columns.count, tile.height(), kSpacing, 0, from,
                                                 from + view.height());
    }

    const std::size_t needed = static_cast<std::size_t>(range.last - range.first);
    while (pool_.size() < needed) pool_.push_back(new ShelfTile(service_, settings_, compact_, canvas_));
    for (std::size_t slot = 0; slot < pool_.size(); ++slot) {
        ShelfTile* t = pool_[slot];
        if (slot >= needed) {
            t->hide();
            continue;
        }
        const std::int64_t index = range.first + static_cast<std::int64_t>(slot);
        const ShelfItem& item = items[static_cast<std::size_t>(index)];
        t->setMetrics(metrics);
        t->configure(item, selection.contains(item.id), missing.contains(item.id));
        t->move(place(index));
        t->show();
    }
}

// ---- content view

ShelfContentView::ShelfContentView(ShelfService& service, SettingsStore& settings, Workspace& workspace, Style style,
                                   QWidget* parent)
    : QWidget(parent), service_(service), settings_(settings), style_(style), watcher_(this, [this] { refresh(); }) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    prompt_ = new ShelfDropPrompt(this);
    stack->addWidget(prompt_);

    filled_ = new QWidget(this);
    auto* column = new QVBoxLayout(filled_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(kSpacing));
    if (style_ == Style::grid) {
        toolbar_ = new QWidget(filled_);
        auto* row = new QHBoxLayout(toolbar_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(static_cast<int>(kSpacing));
        count_ = new QLabel(toolbar_);
        count_->setFont(DesignTokens::Typography::caption());
        QPalette secondary = count_->palette();
        secondary.setColor(QPalette::WindowText, DesignTokens::Palette::secondaryText);
        count_->setPalette(secondary);
        count_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        destinations_ = new ShelfDestinationsRow(service_, settings_, workspace, toolbar_);
        spinner_ = new ActivitySpinner(12, 1.5, toolbar_);
        removeSelected_ = new ToolbarTextButton(
            ShelfViewSupport::localized("Remove Selected"), [this] { service_.remove(service_.selection().value()); },
            toolbar_);
        selectAll_ = new ToolbarTextButton(
            ShelfViewSupport::localized("Select All"),
            [this] {
                ShelfService::ItemIDs all;
                for (const auto& item : service_.items().value()) all.insert(item.id);
                service_.setSelection(all);
            },
            toolbar_);
        clear_ = new ToolbarTextButton(
            ShelfViewSupport::localized("Clear"), [this] { service_.clearAll(); }, toolbar_);
        row->addWidget(count_, 0, Qt::AlignVCenter);
        row->addWidget(destinations_, 1, Qt::AlignVCenter);
        row->addWidget(spinner_, 0, Qt::AlignVCenter);
        row->addStretch(0);
        row->addWidget(removeSelected_, 0, Qt::AlignVCenter);
        row->addWidget(selectAll_, 0, Qt::AlignVCenter);
        row->addWidget(clear_, 0, Qt::AlignVCenter);
        column->addWidget(toolbar_);
    }
    tiles_ = new ShelfTileArea(service_, settings_,
                               style_ == Style::grid ? ShelfTileArea::Axis::grid : ShelfTileArea::Axis::row,
                               style_ == Style::peek, filled_);
    column->addWidget(tiles_, style_ == Style::grid ? 1 : 0);
    if (style_ != Style::peek) {
        actionBar_ = new ShelfActionBar(service_, filled_);
        column->addWidget(actionBar_);
    }
    if (style_ != Style::grid) column->addStretch(1);
    stack->addWidget(filled_);

    ring_ = new DropRing(ringOpacity_, this);
    ringFade_.setDuration(150);
    ringFade_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&ringFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        ringOpacity_ = value.toDouble();
        ring_->update();
    });

    watcher_.watch(service_.items());
    watcher_.watch(service_.selection());
    watcher_.watch(service_.missing());
    watcher_.watch(service_.isDropTargeted());
    watcher_.watch(service_.busyJobs());
    watcher_.watch(service_.thumbnails());
    refresh();
}

void ShelfContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ring_->setGeometry(rect());
    ring_->raise();
}

QString ShelfContentView::countText() const { return count_ ? count_->text() : QString(); }

void ShelfContentView::refresh() {
    const auto& items = service_.items().value();
    const bool empty = items.empty();
    const bool targeted = service_.isDropTargeted().value();
    prompt_->setVisible(empty);
    prompt_->setTargeted(targeted);
    filled_->setVisible(!empty);
    if (toolbar_) {
        count_->setText(LabelSupport::localizedCount("%d item", "%d items", static_cast<std::int64_t>(items.size())));
        spinner_->setVisible(service_.busyJobs().value() >= 1);
        removeSelected_->setVisible(!service_.selection().value().empty());
    }
    if (!empty) tiles_->relayout();

    const double target = targeted && !empty ? 1.0 : 0.0;
    if (target != ringTarget_) {
        ringTarget_ = target;
        ringFade_.stop();
        ringFade_.setStartValue(ringOpacity_);
        ringFade_.setEndValue(target);
        ringFade_.start();
    }
}
