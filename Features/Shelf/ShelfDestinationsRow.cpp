#include "Features/Shelf/ShelfDestinationsRow.h"

#include "Features/Shelf/ShelfTileDrag.h"
#include "Features/Shelf/ShelfViewSupport.h"
#include "Platform/Workspace.h"
#include "Services/Shelf/ShelfService.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/ContextMenu.h"
#include "UI/Components/HoverButton.h"
#include "UI/Components/RowEdgeFade.h"
#include "UI/Components/SidewaysWheel.h"
#include "UI/DesignTokens.h"
#include "UI/SeeThrough.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <set>

namespace {

constexpr double kSymbolSize = 9;

// The pin button: the plus, and "Destination" while nothing is pinned.
class PinButton final : public HoverButton {
public:
    PinButton(std::function<void()> action, QWidget* parent) : HoverButton(std::move(action), parent) {
        setFont(DesignTokens::Typography::caption());
        setToolTip(ShelfViewSupport::localized("Pin a folder: drop shelf items on it to copy them there"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setTitled(bool titled) {
        setText(titled ? ShelfViewSupport::localized("Destination") : QString());
        updateGeometry();
        update();
    }
    QSize sizeHint() const override { return ShelfViewSupport::capsuleSize(capsule(), font()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        ShelfViewSupport::paintCapsule(
            painter, QRectF(rect()), capsule(), font(),
            isHovering() ? DesignTokens::Palette::controlHover : DesignTokens::Palette::control);
    }

private:
    // The plus alone sits closer to the edges.
    ShelfViewSupport::Capsule capsule() const {
        return {"plus", 11, text(), DesignTokens::Palette::secondaryText, text().isEmpty() ? 5.0 : 8.0, 3};
    }
};

}  // namespace

DestinationChip::DestinationChip(ShelfService::PinnedFolder pinned, ShelfService& service, SettingsStore& settings,
                                 Workspace& workspace, QWidget* parent)
    : DropTargetView(parent),
      folder_(std::move(pinned.folder)),
      missing_(pinned.missing),
      service_(service),
      settings_(settings),
      workspace_(workspace) {
    setFont(DesignTokens::Typography::caption());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QString path = QString::fromStdString(folder_.string());
    if (missing_) {
        // Without onDrop every drag is refused.
        setToolTip(path + "\n" + ShelfViewSupport::localized("This folder is missing. Right-click to remove it."));
        return;
    }
    acceptsOwnTiles = true;
    registerForDraggedTypes(acceptedTypes());
    onDragEnter = [this] {
        targeted_ = true;
        update();
    };
    onDragExit = [this] {
        targeted_ = false;
        update();
    };
    onDrop = [this](const PasteboardContents& contents) { return take(contents); };
    setToolTip(path);
    setCursor(Qt::PointingHandCursor);
}

QString DestinationChip::label() const {
    std::filesystem::path name = folder_.filename();
    if (name.empty()) name = folder_.parent_path().filename();
    return QString::fromStdString(name.empty() ? folder_.string() : name.string());
}

ShelfViewSupport::Capsule DestinationChip::capsule() const {
    if (missing_) return {"folder", kSymbolSize, label(), DesignTokens::Palette::tertiaryText};
    return {"folder.fill", kSymbolSize, label(), DesignTokens::Palette::secondaryText};
}

QSize DestinationChip::sizeHint() const { return ShelfViewSupport::capsuleSize(capsule(), font()); }

bool DestinationChip::take(const PasteboardContents& contents) {
    std::vector<std::filesystem::path> files = contents.filePaths();
    if (files.empty()) return false;
    // Tiles dragged from the shelf leave it (when the setting says so) only
    // once their copy is done, and only those whose files all arrived.
    auto dragged = ShelfTileDrag::claim();
    std::function<void(std::vector<std::filesystem::path>)> completion;
    if (dragged && settings_.shelfRemoveAfterDrag.value()) {
        ShelfService* service = &service_;
        completion = [service, ids = *dragged](const std::vector<std::filesystem::path>& copied) {
            const std::set<std::filesystem::path> arrived(copied.begin(), copied.end());
            ShelfService::ItemIDs leaving;
            for (const auto& item : service->items().value()) {
                if (!ids.contains(item.id)) continue;
                std::vector<std::string> paths;
                for (const auto& leaf : item.leaves())
                    if ((leaf.kind == ShelfItem::Kind::file || leaf.kind == ShelfItem::Kind::image) && leaf.path)
                        paths.push_back(*leaf.path);
                if (!paths.empty() &&
                    std::all_of(paths.begin(), paths.end(), [&](const std::string& p) { return arrived.contains(p); }))
                    leaving.insert(item.id);
            }
            if (!leaving.empty()) service->remove(leaving);
        };
    }
    service_.send(files, folder_, std::move(completion));
    return true;
}

void DestinationChip::open() { workspace_.openFile(folder_); }

void DestinationChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF frame(rect());
    QColor fill = DesignTokens::Palette::accent;
    fill.setAlphaF(0.35f);
    ShelfViewSupport::paintCapsule(painter, frame, capsule(), font(),
                                   targeted_ ? fill : DesignTokens::Palette::control);
    if (targeted_) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF inner = frame.adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(QPen(DesignTokens::Palette::accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    }
}

void DestinationChip::mousePressEvent(QMouseEvent* event) { event->accept(); }

void DestinationChip::mouseReleaseEvent(QMouseEvent* event) {
    if (missing_) return;
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

// The row rebuilds its chips, this one with them, whenever the pinned
// folders change while the menu is open: the items name the folder and act
// only while it is still pinned ("Open" only while it is there).
void DestinationChip::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new ContextMenu(this);
    ShelfService* service = &service_;
    Workspace* workspace = &workspace_;
    const std::filesystem::path folder = folder_;
    const auto pinned = [service, folder] {
        const std::vector<std::filesystem::path> folders = service->destinations();
        return std::find(folders.begin(), folders.end(), folder) != folders.end();
    };
    const auto pinnedOrMissing = [service, folder] {
        const std::vector<ShelfService::PinnedFolder> folders = service->pinnedFolders();
        return std::any_of(folders.begin(), folders.end(),
                           [&](const ShelfService::PinnedFolder& each) { return each.folder == folder; });
    };
    // The folder may have gone since the row was drawn (the row reads the
    // folders again when they change and when it is shown, not while it stays
    // on screen): "Open" is offered for the folder as it is now.
    if (pinned())
        menu->addItem(ShelfViewSupport::localized("Open"), [workspace, folder, pinned] {
            if (pinned()) workspace->openFile(folder);
        });
    menu->addItem(ShelfViewSupport::localized("Remove Destination"), [service, folder, pinnedOrMissing] {
        if (pinnedOrMissing()) service->removeDestination(folder);
    });
    menu->open(event->globalPos());
}

ShelfDestinationsRow::ShelfDestinationsRow(ShelfService& service, SettingsStore& settings, Workspace& workspace,
                                           QWidget* parent)
    : QScrollArea(parent), service_(service), settings_(settings), workspace_(workspace), watcher_(this, [this] {
          refresh();
      }) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    SeeThrough::apply(*this);
    // Folders past the edge (and the plus after them) come into view by the wheel.
    SidewaysWheel::install(*this);
    content_ = new QWidget;
    row_ = new QHBoxLayout(content_);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(6);
    pin_ = new PinButton([this] { service_.addDestination(); }, content_);
    row_->addWidget(pin_, 0, Qt::AlignVCenter);
    row_->addStretch(1);
    setWidget(content_);
    content_->setAutoFillBackground(false);
    // A chip cut by an edge with more of the row beyond fades into the black there.
    fades_ = new RowEdgeFade(this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateFades(); });
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateFades(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    watcher_.watch(settings_.shelfDestinations);
    refresh();
}

QSize ShelfDestinationsRow::sizeHint() const {
    return {content_->sizeHint().width(), std::max(pin_->sizeHint().height(), 18)};
}

void ShelfDestinationsRow::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // A folder may have gone (or come back) while the row was not on screen.
    refresh();
}

void ShelfDestinationsRow::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    updateFades();
}

void ShelfDestinationsRow::updateFades() {
    const QScrollBar* bar = horizontalScrollBar();
    fades_->setGeometry(viewport()->geometry());
    fades_->raise();
    fades_->setEdges(bar->value() > bar->minimum(), bar->value() < bar->maximum());
}

void ShelfDestinationsRow::refresh() {
    const std::vector<ShelfService::PinnedFolder> folders = service_.pinnedFolders();
    static_cast<PinButton*>(pin_)->setTitled(folders.empty());
    setFixedHeight(sizeHint().height());
    if (folders == shown_) return;
    for (DestinationChip* chip : chips_) chip->deleteLater();
    chips_.clear();
    int index = 0;
    for (const auto& pinned : folders) {
        auto* chip = new DestinationChip(pinned, service_, settings_, workspace_, content_);
        row_->insertWidget(index++, chip, 0, Qt::AlignVCenter);
        chips_.push_back(chip);
    }
    shown_ = folders;
}
