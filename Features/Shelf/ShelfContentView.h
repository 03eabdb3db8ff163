#pragma once

// The shelf drawn in one of three styles: `peek` (the island's hover view:
// one row of compact tiles), `strip` (the floating panel: one row of tiles
// and the action bar) and `grid` (the island's full view: a toolbar, a grid
// of tiles and the action bar). An empty shelf shows only the drop prompt.
// An accent ring lies over a shelf with items while a drag is over it.
//
// Tiles are built only for the rows (or columns) in view and reused as the
// view scrolls, so a long shelf costs what fits on screen.

#include "Features/Shelf/ShelfRefresh.h"
#include "UI/Components/ActivitySpinner.h"

#include <QScrollArea>
#include <QVariantAnimation>
#include <QWidget>

#include <vector>

class QLabel;
class RowEdgeFade;
class SettingsStore;
class ShelfActionBar;
class ShelfDestinationsRow;
class ShelfDropPrompt;
class ShelfService;
class ShelfTile;
class ToolbarTextButton;
class Workspace;

// The scrolling area of tiles: a row, or a grid of adaptive columns.
class ShelfTileArea : public QScrollArea {
    Q_OBJECT

public:
    enum class Axis { row, grid };
    ShelfTileArea(ShelfService& service, SettingsStore& settings, Axis axis, bool compact, QWidget* parent = nullptr);

    // Lays the tiles in view out again from the store.
    void relayout();
    // Tiles made so far (never more than fit in view), and those showing an item.
    int builtTileCount() const { return static_cast<int>(pool_.size()); }
    std::vector<ShelfTile*> shownTiles() const;
    std::int64_t columnCount() const { return columns_; }
    double columnWidth() const { return columnWidth_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ShelfService& service_;
    SettingsStore& settings_;
    Axis axis_;
    bool compact_;
    QWidget* canvas_;
    // Over the viewport of the island's row: its fades at the edges (none elsewhere).
    RowEdgeFade* edgeFade_ = nullptr;
    std::vector<ShelfTile*> pool_;
    std::int64_t columns_ = 1;
    double columnWidth_ = 0;
};

class ShelfContentView : public QWidget {
    Q_OBJECT

public:
    enum class Style { peek, strip, grid };

    // The grid's pinned folders open with `workspace`.
    ShelfContentView(ShelfService& service, SettingsStore& settings, Workspace& workspace, Style style,
                     QWidget* parent = nullptr);

    Style style() const { return style_; }
    // Reads the store again (done on its own after every change).
    void refresh();

    // What is shown, for tests and pictures.
    ShelfDropPrompt* prompt() const { return prompt_; }
    ShelfTileArea* tileArea() const { return tiles_; }
    ShelfActionBar* actionBar() const { return actionBar_; }
    QWidget* toolbar() const { return toolbar_; }
    QString countText() const;
    ToolbarTextButton* removeSelectedButton() const { return removeSelected_; }
    ToolbarTextButton* selectAllButton() const { return selectAll_; }
    ToolbarTextButton* clearButton() const { return clear_; }
    ActivitySpinner* spinner() const { return spinner_; }
    // The drop ring's opacity now (it fades over 0.15 s).
    double ringOpacity() const { return ringOpacity_; }
    double ringTarget() const { return ringTarget_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ShelfService& service_;
    SettingsStore& settings_;
    Style style_;
    ShelfRefresh watcher_;

    ShelfDropPrompt* prompt_;
    QWidget* filled_;
    QWidget* toolbar_ = nullptr;
    QLabel* count_ = nullptr;
    ShelfDestinationsRow* destinations_ = nullptr;
    ActivitySpinner* spinner_ = nullptr;
    ToolbarTextButton* removeSelected_ = nullptr;
    ToolbarTextButton* selectAll_ = nullptr;
    ToolbarTextButton* clear_ = nullptr;
    ShelfTileArea* tiles_;
    ShelfActionBar* actionBar_ = nullptr;

    QWidget* ring_;
    double ringOpacity_ = 0;
    double ringTarget_ = 0;
    QVariantAnimation ringFade_;
};
