#include "Services/Shelf/ShelfPanelController.h"

#include "IslandCore/Island/ScreenSpace.h"
#include "IslandCore/Shelf/HotZoneSupport.h"
#include "Platform/MainQueue.h"
#include "Platform/Pointer.h"
#include "Services/Island/DisplayService.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Shelf/ShelfPanelWindow.h"
#include "Services/Shelf/ShelfService.h"
#include "Services/Shell/DragTracker.h"
#include "Settings/SettingsStore.h"

namespace {

using Type = EventMonitorEventType;

// Edges included, unlike Rect::contains.
bool containsClosed(const Rect& r, Point p) {
    return p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY();
}

}  // namespace

ShelfPanelController::ShelfPanelController(Backends backends) : backends_(backends), monitors_(backends.monitors) {}

ShelfPanelController::~ShelfPanelController() {
    alive_.expire();
    dwellCheck_.cancel();
    if (hideWork_) hideWork_->cancel();
    monitors_.removeAll();
    subscriptions_.clear();
}

void ShelfPanelController::start() {
    if (started_) return;
    started_ = true;
    backends_.shelf.load();
    backends_.window.build();

    AliveToken::Guard alive = alive_.guard();
    auto onPointer = [this, alive](const EventMonitorEvent& event) {
        if (!alive) return;
        if (event.type == Type::leftMouseDown) {
            leftDown_ = true;
            return;
        }
        if (event.type == Type::leftMouseUp) {
            leftDown_ = false;
            shake_.reset();
            if (visible_) pointer(std::nullopt);
            return;
        }
        if (event.type == Type::leftMouseDragged) leftDown_ = true;
        pointer(event);
    };
    const auto mask =
        EventMonitorMask::of({Type::mouseMoved, Type::leftMouseDragged, Type::leftMouseDown, Type::leftMouseUp});
    monitors_.addGlobal(mask, onPointer);
    monitors_.addLocal(mask, [onPointer](const EventMonitorEvent& event) -> std::optional<EventMonitorEvent> {
        onPointer(event);
        return event;
    });

    // The store announces changes before it stores them: look again on the next turn.
    auto later = [this, alive] {
        backends_.queue.post([this, alive] {
            if (alive) updatePeek();
        });
    };
    backends_.shelf.items()
        .publisher()
        .map([](const std::vector<ShelfItem>& items) { return items.empty(); })
        .removeDuplicates()
        .sink([later](bool) { later(); })
        .store(subscriptions_);
    backends_.settings.shelfPeekHandle.publisher().sink([later](bool) { later(); }).store(subscriptions_);
    backends_.settings.shelfHotCorner.publisher().sink([later](const ScreenCorner&) { later(); }).store(subscriptions_);
    backends_.screens.changed()
        .sink([this, alive](const std::monostate&) {
            if (alive) updatePeek();
        })
        .store(subscriptions_);
}

// ---- showing and hiding

void ShelfPanelController::showAtCursor() {
    const Point mouse = backends_.pointer.location();
    std::optional<ScreenInfo> screen = screenAt(mouse);
    if (!screen) {
        const auto all = backends_.screens.screens();
        if (all.empty()) return;
        screen = all.front();
    }
    const double bottom = DisplayService::primaryBottom(backends_.screens.screens());
    const Rect frame = HotZoneSupport::clampedFrame(ScreenSpace::flipped(mouse, bottom), kPanelSize,
                                                    ScreenSpace::flipped(screen->visibleFrame, bottom));
    show(ScreenSpace::flipped(frame, bottom));
}

void ShelfPanelController::show(const Rect& frame) {
    start();
    if (hideWork_) hideWork_->cancel();
    hideWork_.reset();
    backends_.shelf.didBecomeVisible();
    frame_ = frame;
    if (visible_) {
        backends_.window.showPanel(frame, false);
        updatePeek();
        return;
    }
    backends_.window.showPanel(frame, true);
    visible_ = true;
    updatePeek();
}

void ShelfPanelController::hide() {
    if (!visible_) return;
    visible_ = false;
    if (hideWork_) hideWork_->cancel();
    hideWork_.reset();
    backends_.shelf.setDropTargeted(false);
    AliveToken::Guard alive = alive_.guard();
    backends_.window.fadePanelOut([this, alive] {
        // A show during the fade wins.
        if (!alive || visible_) return;
        backends_.window.orderPanelOut();
        updatePeek();
    });
}

// ---- the pointer

bool ShelfPanelController::keepsPanel(Point mouse) const {
    return leftDown_ || !backends_.interaction.blockers().value().empty() ||
           frame_.insetBy(-kLeaveTolerance, -kLeaveTolerance).contains(mouse);
}

void ShelfPanelController::pointer(const std::optional<EventMonitorEvent>& event) {
    const Point mouse = event ? Point{event->x, event->y} : backends_.pointer.location();
    const Date now = backends_.queue.now();

    if (event && event->type == Type::leftMouseDragged && backends_.settings.shelfShakeToSummon.value() && !visible_ &&
        backends_.dragTracker.isNewDragInProgress(leftDown_)) {
        if (shake_.add(mouse.x, now)) {
            showAtCursor();
            return;
        }
    }

    if (visible_) {
        if (keepsPanel(mouse)) {
            if (hideWork_) hideWork_->cancel();
            hideWork_.reset();
        } else if (!hideWork_) {
            AliveToken::Guard alive = alive_.guard();
            hideWork_ = backends_.queue.postAfter(kHideDelay, [this, alive] {
                if (alive) delayedHide();
            });
        }
        // A shown panel is only kept or hidden: the corner plays no part.
        return;
    }

    if (peekFrame_ && peekFrame_->insetBy(-kPeekTolerance, -kPeekTolerance).contains(mouse)) {
        if (auto target = targetScreen()) {
            show(cornerFrame(*target, kPanelSize, kPanelMargin));
            return;
        }
    }
    checkHotZone(mouse, now);
}

void ShelfPanelController::delayedHide() {
    hideWork_.reset();
    if (!keepsPanel(backends_.pointer.location()))
        hide();
    else
        pointer(std::nullopt);
}

void ShelfPanelController::checkHotZone(Point mouse, Date now) {
    dwellCheck_.cancel();
    const auto screen = screenAt(mouse);
    if (!screen) {
        dwell_.update(false, now);
        return;
    }
    const double bottom = DisplayService::primaryBottom(backends_.screens.screens());
    const auto zone =
        HotZoneSupport::zone(backends_.settings.shelfHotCorner.value(), ScreenSpace::flipped(screen->frame, bottom),
                             backends_.settings.shelfHotZoneSize.value());
    if (!zone) {
        dwell_.update(false, now);
        return;
    }
    if (dwell_.update(containsClosed(*zone, ScreenSpace::flipped(mouse, bottom)), now)) {
        show(cornerFrame(*screen, kPanelSize, kPanelMargin));
        return;
    }
    if (const auto remaining = dwell_.remaining(now)) {
        // Fires even when the pointer rests without sending further events.
        AliveToken::Guard alive = alive_.guard();
        dwellCheck_ = backends_.queue.postAfter(*remaining + 0.01, [this, alive] {
            if (!alive || visible_) return;
            checkHotZone(backends_.pointer.location(), backends_.queue.now());
        });
    }
}

// ---- the peek handle

void ShelfPanelController::updatePeek() {
    const auto target = targetScreen();
    const bool wanted = backends_.settings.shelfPeekHandle.value() && !backends_.shelf.items().value().empty() &&
                        !visible_ && backends_.settings.shelfHotCorner.value() != ScreenCorner::off && target;
    if (wanted) {
        peekFrame_ = cornerFrame(*target, kPeekSize, kPeekMargin);
        backends_.window.showPeek(*peekFrame_);
    } else if (peekFrame_) {
        peekFrame_.reset();
        backends_.window.hidePeek();
    }
}

// ---- screens

std::optional<ScreenInfo> ShelfPanelController::screenAt(Point mouse) const {
    for (const auto& screen : backends_.screens.screens())
        if (screen.frame.contains(mouse)) return screen;
    return std::nullopt;
}

std::optional<ScreenInfo> ShelfPanelController::targetScreen() const {
    return DisplayService::targetScreen(backends_.screens.screens(), DisplayMode::automatic, std::nullopt,
                                        backends_.pointer.location());
}

Rect ShelfPanelController::cornerFrame(const ScreenInfo& screen, Size size, double margin) const {
    const double bottom = DisplayService::primaryBottom(backends_.screens.screens());
    const Point origin = HotZoneSupport::panelOrigin(backends_.settings.shelfHotCorner.value(),
                                                     ScreenSpace::flipped(screen.visibleFrame, bottom), size, margin);
    return ScreenSpace::flipped(Rect(origin, size), bottom);
}
