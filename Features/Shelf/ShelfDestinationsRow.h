#pragma once

// The pinned folders of the shelf's full view: one chip per pinned folder,
// then a button to pin more ("Destination" while none is pinned, the plus
// alone afterwards), in a row that scrolls sideways (by the wheel too) and
// fades at an edge with more of it beyond. Dropping files (shelf tiles
// included) on a chip copies them into its folder; a click opens the folder
// with the workspace; its menu offers "Open" and "Remove Destination". A
// folder that is gone keeps its chip, dimmed, under the name its bookmark
// recorded: it takes no drop, a click does nothing, and its menu offers
// "Remove Destination" alone. The row reads the pinned folders again whenever
// they change and whenever it is shown.

#include "Features/Shelf/ShelfRefresh.h"
#include "Features/Shelf/ShelfViewSupport.h"
#include "Services/Shelf/ShelfService.h"
#include "UI/Components/DropTargetView.h"

#include <QScrollArea>

#include <filesystem>
#include <vector>

class HoverButton;
class QHBoxLayout;
class RowEdgeFade;
class SettingsStore;
class Workspace;

class DestinationChip : public DropTargetView {
    Q_OBJECT

public:
    DestinationChip(ShelfService::PinnedFolder pinned, ShelfService& service, SettingsStore& settings,
                    Workspace& workspace, QWidget* parent = nullptr);

    const std::filesystem::path& folder() const { return folder_; }
    bool isMissing() const { return missing_; }
    bool isTargeted() const { return targeted_; }
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ShelfViewSupport::Capsule capsule() const;
    bool take(const PasteboardContents& contents);
    void open();

    std::filesystem::path folder_;
    bool missing_;
    ShelfService& service_;
    SettingsStore& settings_;
    Workspace& workspace_;
    bool targeted_ = false;
};

class ShelfDestinationsRow : public QScrollArea {
    Q_OBJECT

public:
    ShelfDestinationsRow(ShelfService& service, SettingsStore& settings, Workspace& workspace,
                         QWidget* parent = nullptr);

    void refresh();
    std::vector<DestinationChip*> chips() const { return chips_; }
    HoverButton* pinButton() const { return pin_; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the fades over the viewport, at the edges with more of the row beyond.
    void updateFades();

    ShelfService& service_;
    SettingsStore& settings_;
    Workspace& workspace_;
    ShelfRefresh watcher_;
    QWidget* content_;
    QHBoxLayout* row_;
    std::vector<DestinationChip*> chips_;
    std::vector<ShelfService::PinnedFolder> shown_;
    HoverButton* pin_;
    RowEdgeFade* fades_;
};
