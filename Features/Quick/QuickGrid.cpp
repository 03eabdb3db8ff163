#include "Features/Quick/QuickGrid.h"

#include "Features/Quick/GridFlowLayout.h"
#include "IslandCore/Quick/QuickItem.h"

#include "IslandCore/Foundation/DesktopEntry.h"
#include "Island/WidgetView.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandCommands.h"
#include "Services/Quick/CleanModeController.h"
#include "Services/Quick/QuickService.h"
#include "UI/Components/ApplicationIcon.h"
#include "UI/Components/ContextMenu.h"
#include "UI/Components/IconButton.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"
#include "UI/SeeThrough.h"

#include <QContextMenuEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace {

constexpr int kTileWidth = 64;
constexpr int kCompactSpacing = 6;

using LabelSupport::localized;
QString qtText(const std::string& utf8) { return QString::fromStdString(utf8); }

QFont tileFont() {
    QFont font = DesignTokens::Typography::caption();
    font.setPixelSize(9);
    font.setWeight(QFont::Medium);
    return font;
}

// Runs a tile's context-menu item (its index in QuickTile::menuItems()) for
// the item with `id`, found again in the service: nothing when it is gone.
void runTileItem(QuickService& service, const UUID& id, int index) {
    const auto& items = service.items().value();
    const auto found = std::find_if(items.begin(), items.end(), [&id](const QuickItem& i) { return i.id == id; });
    if (found == items.end()) return;
    const QuickItem item = *found;  // the service replaces its list as it acts
    if (index == 0) service.move(item, -1);
    if (index == 1) service.move(item, 1);
    if (index == 2) service.unpin(item);
}

}  // namespace

// ---- tile

QuickTile::QuickTile(QuickService& service, const QuickItem& item, double iconSize, QWidget* parent)
    : PressableButton([this] { openItem(); }, parent),
      service_(service),
      item_(std::make_unique<QuickItem>(item)),
      iconSize_(iconSize) {
    setToolTip(qtText(item_->path ? *item_->path : item_->url ? *item_->url : item_->title));
    setAccessibleName(qtText(item_->title));
    setFixedSize(sizeHint());
}

QuickTile::~QuickTile() = default;

QSize QuickTile::sizeHint() const {
    return {kTileWidth, static_cast<int>(4 + iconSize_ + 3 + QFontMetrics(tileFont()).height() + 4)};
}

QStringList QuickTile::menuItems() { return {localized("Move Left"), localized("Move Right"), localized("Unpin")}; }

void QuickTile::runMenuItem(int index) { runTileItem(service_, item_->id, index); }

void QuickTile::openItem() {
    if (!service_.hasTarget(*item_)) return;
    const QuickItem item = *item_;
    QuickService& service = service_;
    IslandCommands::shared().dismiss();
    service.open(item);
}

// The menu names the item by id: the grid rebuilds its tiles, this one with
// them, whenever the items change while it is open.
void QuickTile::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new ContextMenu(this);
    const QStringList items = menuItems();
    for (int i = 0; i < items.size(); ++i) {
        if (i == 2) menu->addSeparator();
        menu->addItem(items[i], [&service = service_, id = item_->id, i] { runTileItem(service, id, i); });
    }
    menu->open(event->globalPos());
}

void QuickTile::paintContent(QPainter& painter) {
    const QRectF iconBox((width() - iconSize_) / 2, 4, iconSize_, iconSize_);
    QIcon icon;
    const auto target = service_.targetPath(*item_);
    if (const auto entry = service_.entry(*item_); entry && !entry->icon.empty()) {
        icon = ApplicationIcon::named(entry->icon);
    } else if (target) {
        icon = QFileIconProvider().icon(QFileInfo(qtText(target->string())));
    }
    if (!icon.isNull() && !icon.availableSizes().isEmpty()) {
        icon.paint(&painter, iconBox.toAlignedRect());
    } else {
        // Links, and files the icon theme knows nothing about.
        std::error_code missing;
        const char* symbol = item_->kind == QuickItem::Kind::link           ? "link"
                             : target && fs::is_directory(*target, missing) ? "folder"
                                                                            : "doc";
        SymbolTable::paint(painter, iconBox.adjusted(4, 4, -4, -4), symbol, iconSize_ * 0.55,
                           DesignTokens::Palette::secondaryText);
    }
    painter.setFont(tileFont());
    painter.setPen(DesignTokens::Palette::secondaryText);
    const QRectF titleBox(2, iconBox.bottom() + 3, width() - 4, QFontMetrics(tileFont()).height());
    painter.drawText(
        titleBox, Qt::AlignHCenter | Qt::AlignTop,
        QFontMetrics(tileFont()).elidedText(qtText(item_->title), Qt::ElideRight, static_cast<int>(titleBox.width())));
}

// ---- link field

LinkField::LinkField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setFont(DesignTokens::Typography::caption());
    setPlaceholderText(localized("Paste a link to pin"));
    setTextMargins(8, 3, 8, 3);
    setFixedWidth(170);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, DesignTokens::Palette::primaryText);
    palette.setColor(QPalette::PlaceholderText, DesignTokens::Palette::tertiaryText);
    setPalette(palette);
}

void LinkField::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::Palette::control);
        const QRectF box = QRectF(rect());
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
    QLineEdit::paintEvent(event);
}

void LinkField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    hold_.take();
}

void LinkField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    hold_.release();
}

// ---- the section view

QString QuickGrid::screenshotLabel() const {
    return service_.screenshotTool() ? localized("Screenshot or Record…")
                                     : QString::fromStdString(QuickService::missingScreenshotToolText());
}

QuickGrid::QuickGrid(QuickService& service, bool compact, CleanModeController* cleanMode, QWidget* parent)
    : QWidget(parent), service_(service), compact_(compact), cleanMode_(cleanMode) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!compact_) {
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        const QColor tint = DesignTokens::Palette::secondaryText;
        screenshotButton_ = new IconButton(
            "camera.viewfinder", screenshotLabel(), tint,
            [this] {
                screenshotButton_->setLabel(screenshotLabel());
                if (service_.screenshotTool()) {
                    IslandCommands::shared().dismiss();
                    service_.openScreenshotTool();
                    return;
                }
                // Nothing to start: it says which tools it looks for, and the island stays open.
                QToolTip::showText(screenshotButton_->mapToGlobal(screenshotButton_->rect().bottomLeft()),
                                   screenshotButton_->label(), screenshotButton_);
            },
            this);
        folderButton_ = new IconButton(
            "folder", localized("Screenshots Folder"), tint, [this] { service_.openScreenshotsFolder(); }, this);
        cleanButton_ = new IconButton(
            "keyboard.badge.ellipsis", localized("Clean keyboard & screen (Esc ×5 to unlock)"), tint,
            [this] {
                if (cleanMode_) cleanMode_->start();
            },
            this);
        linkField_ = new LinkField(this);
        connect(linkField_, &QLineEdit::returnPressed, this, [this] {
            if (service_.addLink(linkField_->text().toStdString())) linkField_->clear();
        });
        addButton_ = new IconButton(
            "plus", localized("Pin apps, folders or files…"), tint, [this] { service_.addFiles(); }, this);
        header->addWidget(screenshotButton_);
        header->addWidget(folderButton_);
        header->addWidget(cleanButton_);
        header->addStretch(1);
        header->addWidget(linkField_);
        header->addWidget(addButton_);
        column->addLayout(header);
    }
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    SeeThrough::apply(*scroll_);
    scroll_->viewport()->setAutoFillBackground(false);
    area_ = new QWidget;
    area_->setAutoFillBackground(false);
    if (compact_) {
        auto* row = new QHBoxLayout(area_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kCompactSpacing);
        row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        areaLayout_ = row;
    } else {
        areaLayout_ = new GridFlowLayout(area_);
    }
    scroll_->setWidget(area_);
    column->addWidget(scroll_, 1);

    service_.items()
        .sink([this](const auto&) {
            QMetaObject::invokeMethod(
                this, [this] { rebuild(); }, Qt::QueuedConnection);
        })
        .store(subscriptions_);
    rebuild();
}

QuickGrid::~QuickGrid() {
    if (linkField_) linkField_->releaseHold();
}

std::vector<QuickTile*> QuickGrid::tiles() const {
    std::vector<QuickTile*> list;
    for (int i = 0; i < areaLayout_->count(); ++i)
        if (auto* tile = qobject_cast<QuickTile*>(areaLayout_->itemAt(i)->widget())) list.push_back(tile);
    return list;
}

void QuickGrid::rebuild() {
    for (QuickTile* tile : tiles()) {
        areaLayout_->removeWidget(tile);
        tile->deleteLater();
        tile->hide();
    }
    for (const QuickItem& item : service_.items().value()) {
        auto* tile = new QuickTile(service_, item, compact_ ? 34 : 36, area_);
        areaLayout_->addWidget(tile);
        tile->show();
    }
    areaLayout_->invalidate();
    fitCompactRow();
}

void QuickGrid::fitCompactRow() {
    if (!compact_) return;
    const int fits = (width() + kCompactSpacing) / (kTileWidth + kCompactSpacing);
    int index = 0;
    for (QuickTile* tile : tiles()) tile->setVisible(index++ < fits);
    areaLayout_->activate();
}

void QuickGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitCompactRow();
}

void QuickGrid::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (linkField_) linkField_->releaseHold();
}

// ---- registration

void QuickSectionViews::registerViews(FeatureRegistry& registry, QuickService& service,
                                      CleanModeController& cleanMode) {
    registry.setViewFactory(
        "quick", [&service, &cleanMode](FeatureModule&, FeatureViewKind kind) -> std::unique_ptr<FeatureView> {
            return std::make_unique<WidgetView>(new QuickGrid(service, kind == FeatureViewKind::expanded, &cleanMode));
        });
}
