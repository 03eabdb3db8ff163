#pragma once

// The quick section's view: in the expanded island one scrolling row of the
// pinned items; in the full island a row of tools (screenshot tool,
// screenshots folder, link field, pin files) above a wrapping grid of them.
// A click on a tile closes the island and opens the item; its context menu
// moves it left or right or unpins it.

#include "Platform/Cancellable.h"
#include "UI/Components/TextInputHold.h"
#include "UI/Components/PressableButton.h"

#include <QLineEdit>
#include <QWidget>

#include <memory>
#include <vector>

class CleanModeController;
class FeatureRegistry;
class IconButton;
class QScrollArea;
class QuickService;
struct QuickItem;

// One pinned item: its icon over its title; pressed, it shrinks.
class QuickTile : public PressableButton {
    Q_OBJECT

public:
    QuickTile(QuickService& service, const QuickItem& item, double iconSize, QWidget* parent = nullptr);
    ~QuickTile() override;

    const QuickItem& item() const { return *item_; }
    QSize sizeHint() const override;
    static QStringList menuItems();
    // Runs a context-menu item by its index in menuItems() ("Move Left", "Move
    // Right", "Unpin") for the tile's item as the service holds it at that moment;
    // nothing once it is gone.
    void runMenuItem(int index);
    // Closes the island and opens the item; nothing when it has no target.
    void openItem();

protected:
    void paintContent(QPainter& painter) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QuickService& service_;
    std::unique_ptr<QuickItem> item_;  // kept out of this header: moc cannot read the JSON library
    double iconSize_;
};

// The link field: a capsule, Return pins the link; holds the island open while focused.
class LinkField : public QLineEdit {
    Q_OBJECT

public:
    explicit LinkField(QWidget* parent = nullptr);
    bool holdsIslandOpen() const { return hold_.isHeld(); }
    void releaseHold() { hold_.release(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TextInputHold hold_;
};

class QuickGrid : public QWidget {
    Q_OBJECT

public:
    // The full view's clean button starts `cleanMode`; without one it does nothing.
    QuickGrid(QuickService& service, bool compact, CleanModeController* cleanMode = nullptr, QWidget* parent = nullptr);
    ~QuickGrid() override;

    std::vector<QuickTile*> tiles() const;
    IconButton* screenshotButton() const { return screenshotButton_; }
    IconButton* folderButton() const { return folderButton_; }
    IconButton* cleanButton() const { return cleanButton_; }
    IconButton* addButton() const { return addButton_; }
    LinkField* linkField() const { return linkField_; }
    QWidget* tileArea() const { return area_; }

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    // The compact row shows the tiles that fit whole; the full grid scrolls.
    void fitCompactRow();
    // "Screenshot or Record…", or which tools it looks for when none is installed.
    QString screenshotLabel() const;

    QuickService& service_;
    bool compact_;
    CleanModeController* cleanMode_;
    IconButton* screenshotButton_ = nullptr;
    IconButton* folderButton_ = nullptr;
    IconButton* cleanButton_ = nullptr;
    IconButton* addButton_ = nullptr;
    LinkField* linkField_ = nullptr;
    QScrollArea* scroll_;
    QWidget* area_;
    QLayout* areaLayout_;
    std::vector<Cancellable> subscriptions_;
};

namespace QuickSectionViews {
// Registers the section's view factory over the pinned items and clean mode;
// App/ calls it once at start-up.
void registerViews(FeatureRegistry& registry, QuickService& service, CleanModeController& cleanMode);
}  // namespace QuickSectionViews
