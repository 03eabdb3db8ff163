#pragma once

// The pinned folders of the shelf's full view: one chip per folder that
// still resolves, then a button to pin more ("Destination" while none is
// pinned, the plus alone afterwards). Dropping files (shelf tiles included)
// on a chip copies them into its folder; a click opens the folder with the
// workspace; its menu offers "Open" and "Remove Destination".

#include "UI/Components/DropTargetView.h"
#include "Features/Shelf/ShelfRefresh.h"
#include "Features/Shelf/ShelfViewSupport.h"

#include <QScrollArea>

#include <filesystem>
#include <vector>

class HoverButton;
class QHBoxLayout;
class SettingsStore;
class ShelfService;
class Workspace;

class DestinationChip : public DropTargetView {
    Q_OBJECT

public:
    DestinationChip(std::filesystem::path folder, ShelfService& service, SettingsStore& settings, Workspace& workspace,
                    QWidget* parent = nullptr);

    const std::filesystem::path& folder() const { return folder_; }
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

private:
    ShelfService& service_;
    SettingsStore& settings_;
    Workspace& workspace_;
    ShelfRefresh watcher_;
    QWidget* content_;
    QHBoxLayout* row_;
    std::vector<DestinationChip*> chips_;
    std::vector<std::filesystem::path> shown_;
    HoverButton* pin_;
};
