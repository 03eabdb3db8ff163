#pragma once

// One shelf item as a small card: its preview (thumbnail, symbol card or the
// stacked cards of a batch), its title under it, a lighter background while
// selected, and faded with a "Missing" badge while its file is gone. Regular
// and compact sizes.
//
// The tile also takes the mouse: a press selects (Ctrl or Shift toggles), a
// release without a drag collapses a multiple selection to this item, a
// double click opens the item alone, a press moved more than 3 points drags
// the targets out of the shelf, and a right click shows the shelf menu while
// the island is held open.

// moc cannot parse the standard library's concepts these headers bring in.
#ifndef Q_MOC_RUN
#include "IslandCore/Foundation/UUID.h"
#include "IslandCore/Shelf/ShelfItem.h"
#endif

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <vector>
#include <memory>
#include <optional>
#include <set>

class ContextMenu;
class QDrag;
class ShelfService;
class SettingsStore;

class ShelfTile : public QWidget {
    Q_OBJECT

public:
    struct Metrics {
        double gap;
        double preview;
        double titleSize;
        int titleLines;
        double titleWidth;
        double titleHeight;
        double padding;
        QSize size() const;
    };
    static const Metrics regular;
    static const Metrics compactMetrics;
    // The compact tile for a row `height` points high: whole where it fits;
    // lower, the preview alone (the name stays in the tooltip; the card shows
    // only while selected), shrunk to the height.
    static Metrics compactFitting(int height);

    ShelfTile(ShelfService& service, SettingsStore& settings, bool compact, QWidget* parent = nullptr);

    // Shows `item` with these flags; the thumbnail comes from the store.
    void configure(const ShelfItem& item, bool selected, bool missing);
    const ShelfItem& item() const { return item_; }
    bool isSelected() const { return selected_; }
    bool isMissing() const { return missing_; }
    bool isCompact() const { return compact_; }
    const Metrics& metrics() const { return metrics_; }
    // Draws the tile at other metrics (and takes their size).
    void setMetrics(const Metrics& metrics);
    QSize sizeHint() const override { return metrics().size(); }

    // The title as drawn (cut in the middle to its lines), and the caption of
    // a text item's symbol card.
    QString drawnTitle() const;
    QString caption() const;

    // Builds the tile's context menu, not yet opened (null: none). Set once
    // by the shelf's views; tests may replace it.
    using MenuFactory =
        std::function<ContextMenu*(const std::vector<ShelfItem>& targets, ShelfService& service, QWidget* anchor)>;
    static MenuFactory& menuFactory();

    // Starting a drag: the mime data (DropTargetView's conversion; without one
    // no drag starts) and image are made here and the drag is executed by `dragRunner` (QDrag::exec by default; tests replace it to
    // answer with an action without a window system).
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    static DragRunner& dragRunner();
    // The ids the latest drag carried (empty once it ended), and how many
    // images it fanned.
    const std::set<UUID>& draggedIDs() const { return draggedIDs_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void paintPreview(QPainter& painter, const QRectF& frame) const;
    void paintSymbolCard(QPainter& painter, const QRectF& frame, const char* symbol, const QString& caption) const;
    void paintBatch(QPainter& painter, const QRectF& frame) const;
    void paintMissingBadge(QPainter& painter) const;
    void refreshThumbnail();
    void beginDrag();
    void updateToolTip();

    ShelfService& service_;
    SettingsStore& settings_;
    bool compact_;
    Metrics metrics_;
    ShelfItem item_;
    bool selected_ = false;
    bool missing_ = false;
    QImage thumbnail_;
    const void* thumbnailSource_ = nullptr;

    // The press being followed: its position, and whether it extended the selection.
    std::optional<QPointF> pressAt_;
    bool pressExtended_ = false;
    bool dragging_ = false;
    std::set<UUID> draggedIDs_;
};
