#include "Island/QtIslandHost.h"

#include "UI/Components/DropTargetView.h"
#include "Island/IslandCanvas.h"
#include "Island/IslandCoordinates.h"
#include "Island/IslandPanel.h"
#include "Island/IslandRootView.h"
#include "Island/SatelliteButtonsView.h"
#include "Services/Island/IslandSpace.h"
#include "UI/Components/ContextMenu.h"
#include "UI/Components/SymbolTable.h"

#include <QAction>
#include <QCursor>

QtIslandHost::QtIslandHost(IslandViewModel& model, FeatureRegistry& registry, LiveActivityCenter& activities,
                           IslandActions actions, SatelliteActions satellites, PanelWindows& windows, MainQueue& queue,
                           const SettingsStore& settings, IslandSpace& space, std::function<bool()> reduceMotion)
    : root_(new IslandRootView(model, registry, activities, std::move(actions), queue)),
      satellites_(new SatelliteButtonsView(model, std::move(satellites), queue, reduceMotion)),
      window_(std::make_unique<IslandWindowHost>(root_, satellites_, windows, queue, settings)),
      space_(space) {
    window_->reduceMotion = std::move(reduceMotion);
    // The badges stick out of the buttons' discs: without a compositor the window shows them too.
    window_->setOverlayShownArea([satellites = satellites_] { return satellites->badgeAreas(); });
    satellites_->onBadgeAreasChanged = [window = window_.get()] { window->refreshShape(); };
}

QtIslandHost::~QtIslandHost() {
    satellites_->onBadgeAreasChanged = nullptr;
    IslandCanvas& canvas = window_->canvas();
    canvas.onPointerActivity = nullptr;
    canvas.onMorphSettled = nullptr;
    canvas.onDragEnter = nullptr;
    canvas.onDragExit = nullptr;
    canvas.onDrop = nullptr;
}

void QtIslandHost::place(const NotchMetrics& metrics, IslandPresentation presentation, double compactExtraWidth) {
    window_->place(metrics, presentation, compactExtraWidth);
    // Linux has no space above fullscreen windows: the first use says so once.
    space_.add(windowID());
}

void QtIslandHost::reshape(IslandPresentation presentation, double compactExtraWidth, bool animated) {
    window_->reshape(presentation, compactExtraWidth, animated);
}

std::optional<Rect> QtIslandHost::shownOutlineBounds() const {
    const auto outline = window_->canvas().shownOutline();
    if (!outline) return std::nullopt;
    const QRectF box = IslandCoordinates::painterPath(*outline).boundingRect();
    return Rect(box.x(), box.y(), box.width(), box.height());
}

void QtIslandHost::setCallbacks(Callbacks callbacks) {
    IslandCanvas& canvas = window_->canvas();
    canvas.onPointerActivity = std::move(callbacks.pointerActivity);
    canvas.onMorphSettled = std::move(callbacks.morphSettled);
    canvas.onDragEnter = std::move(callbacks.dragEntered);
    canvas.onDragExit = std::move(callbacks.dragExited);
}

void QtIslandHost::setOverlayHitRects(std::function<std::vector<Rect>()> provider) {
    if (!provider) {
        window_->setOverlayHitRects(nullptr);
        return;
    }
    // The controller's rectangles are top-left; the window host's bottom-left.
    IslandWindowHost* window = window_.get();
    window_->setOverlayHitRects([window, provider = std::move(provider)] {
        const double height = window->windowFrame().height();
        std::vector<Rect> rects;
        for (const Rect& r : provider())
            rects.push_back(IslandCoordinates::fromQt(QRectF(r.minX(), r.minY(), r.width(), r.height()), height));
        return rects;
    });
}

void QtIslandHost::refreshOverlayHitRects() { window_->refreshOverlayHitRects(); }

void QtIslandHost::setDropHandler(std::function<bool(const PasteboardContents&)> handler) {
    IslandCanvas& canvas = window_->canvas();
    canvas.onDrop = std::move(handler);
    canvas.registerForDraggedTypes(canvas.onDrop ? DropTargetView::acceptedTypes() : QStringList{});
}

bool QtIslandHost::allowsKey() const { return window_->panel().allowsKey(); }

void QtIslandHost::setAllowsKey(bool allows) { window_->panel().setAllowsKey(allows); }

bool QtIslandHost::isKeyWindow() const { return window_->panel().isActiveWindow(); }

void QtIslandHost::orderFrontAndMakeKey() {
    IslandPanel& panel = window_->panel();
    panel.raise();
    panel.makeKey();
}

void QtIslandHost::setShown(bool shown) { window_->setShown(shown); }

std::uint64_t QtIslandHost::windowID() const { return window_->panel().nativeId(); }

void QtIslandHost::popUpMenu(const IslandMenu& menu) {
    auto* popup = new ContextMenu(&window_->panel());
    for (const IslandMenuEntry& entry : menu) {
        if (entry.kind == IslandMenuEntry::Kind::separator) {
            popup->addSeparator();
            continue;
        }
        const QString title = QString::fromStdString(entry.title);
        QAction* action = entry.action ? popup->addItem(title, entry.action) : popup->addAction(title);
        if (!entry.symbol.empty())
            action->setIcon(QIcon(QPixmap::fromImage(SymbolTable::image(
                entry.symbol, 13, popup->palette().color(QPalette::Text), popup->devicePixelRatioF()))));
        action->setCheckable(entry.checked);
        action->setChecked(entry.checked);
        action->setEnabled(entry.enabled);
    }
    popup->open(QCursor::pos());
}

IslandHostFactory QtIslandHost::factory(LiveActivityCenter& activities, PanelWindows& windows, MainQueue& queue,
                                        const SettingsStore& settings, IslandSpace& space,
                                        std::function<bool()> reduceMotion) {
    return [&activities, &windows, &queue, &settings, &space, reduceMotion](
               IslandViewModel& model, FeatureRegistry& registry, IslandActions actions, SatelliteActions satellites) {
        return std::make_unique<QtIslandHost>(model, registry, activities, std::move(actions), std::move(satellites),
                                              windows, queue, settings, space, reduceMotion);
    };
}
