// The island controller's pointer, hover, click, scroll, keyboard and drag input.

#include "Services/Island/IslandController.h"

#include "IslandCore/Island/HoverSupport.h"
#include "IslandCore/Island/ScrollGestureSupport.h"
#include "IslandCore/Foundation/X11KeyMap.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shell/DragTracker.h"
#include "Settings/SettingsStore.h"

namespace {

using Type = EventMonitorEventType;

// Monitors report the window system's key numbers (X11 keycodes).
std::uint32_t escapeKey() { return X11KeyMap::x11KeyCode(IslandController::kEscapeKeyCode).value_or(9); }

// The time between two scroll events, one handled at `before` and stamped
// `beforeStamp`, the other handled `now` and stamped `stamp` (stamps in
// milliseconds of the window system's clock, 0 when unknown): by the stamps
// when both have one, since events wait in the queue while the island is
// busy (drawing a section it just paged to); else by when they were handled.
double secondsBetween(Date before, std::uint64_t beforeStamp, Date now, std::uint64_t stamp) {
    if (beforeStamp != 0 && stamp >= beforeStamp) return double(stamp - beforeStamp) / 1000;
    return now.secondsSince(before);
}

}  // namespace

void IslandController::installMonitors() {
    monitors_.addGlobal(
        EventMonitorMask::of({Type::mouseMoved, Type::leftMouseDragged, Type::rightMouseDragged}),
        weakly([](IslandController& c, const EventMonitorEvent&) { c.pointerMoved(PointerCause::motion); }));
    monitors_.addGlobal(EventMonitorMask::of({Type::leftMouseDown, Type::rightMouseDown}),
                        weakly([](IslandController& c, const EventMonitorEvent&) { c.clickedElsewhere(); }));

    // Local monitors pass the event on unless the body swallows it (answers none).
    const auto local = [this](EventMonitorMask mask, auto body) {
        monitors_.addLocal(
            mask,
            [this, alive = alive_.guard(), body](const EventMonitorEvent& event) -> std::optional<EventMonitorEvent> {
                if (alive) return body(*this, event);
                return event;
            });
    };
    using Result = std::optional<EventMonitorEvent>;
    local(EventMonitorMask::of({Type::mouseMoved, Type::leftMouseDragged}),
          [](IslandController& c, const EventMonitorEvent& event) -> Result {
              c.pointerMoved();
              return event;
          });
    local(EventMonitorMask::of({Type::leftMouseDown}),
          [](IslandController& c, const EventMonitorEvent& event) -> Result {
              if (c.isPanelEvent(event)) {
                  c.pressBeganOnIsland_ = true;
                  // A press on the island: the user faces it again, whichever application has the keyboard.
                  c.faceIsland();
                  c.updateEscapeHold();
              }
              return event;
          });
    local(EventMonitorMask::of({Type::leftMouseUp}), [](IslandController& c, const EventMonitorEvent& event) -> Result {
        if (c.pressBeganOnIsland_) {
            c.pressBeganOnIsland_ = false;
            // After the release has been handled.
            c.backends_.queue.post(c.weakly([](IslandController& later) { later.pointerMoved(); }));
        }
        return event;
    });
    local(EventMonitorMask::of({Type::scrollWheel}), [](IslandController& c, const EventMonitorEvent& event) -> Result {
        if (c.isPanelEvent(event)) c.handleScroll(event);
        return event;
    });
    local(EventMonitorMask::of({Type::keyDown}), [](IslandController& c, const EventMonitorEvent& event) -> Result {
        if (c.isPanelEvent(event) && event.keyCode == escapeKey()) {
            c.send(IslandEvent::escape());
            return std::nullopt;
        }
        return event;
    });
}

bool IslandController::isPanelEvent(const EventMonitorEvent& event) const {
    return host_ && event.window == host_->windowID();
}

void IslandController::pointerMoved(PointerCause cause) {
    if (!host_ || !host_->metrics()) return;
    const Point pointer = pointerLocation();
    const NotchMetrics& metrics = *host_->metrics();
    // The island's own changes move its outline and input area under a
    // resting pointer, and the window system reports crossings for them as
    // for a hand on the mouse: only a pointer found elsewhere than at the last
    // look (or raw motion) counts as the user's.
    const bool moved = cause == PointerCause::motion || (lastLook_ && *lastLook_ != pointer);
    lastLook_ = pointer;

    if (settings_.displayMode.value() == DisplayMode::followCursor && !islandIsOpen() &&
        !metrics.screenFrame.contains(pointer)) {
        relocate(false);
        return;
    }

    const Rect region = hoverRegion();
    if (pressBeganOnIsland_) {
        host_->setIgnoresMouseEvents(false);
        return;
    }

    // An island off the screen for our windows takes no pointer.
    bool inside = !offScreen_ && region.contains(pointer);
    for (const Rect& area : satelliteScreenBounds()) inside = inside || (!offScreen_ && area.contains(pointer));
    inside = sticky_.update(pointer, inside, backends_.queue.now());

    if (host_->ignoresMouseEvents() != !inside) host_->setIgnoresMouseEvents(!inside);

    // A file drag carried near the compact island opens it on the shelf.
    if (moved && machine_.presentation() == IslandPresentation::compact && settings_.shelfRevealOnDrag.value() &&
        isListed("shelf") && region.insetBy(-60, -40).contains(pointer) &&
        backends_.drags.isNewDragInProgress(backends_.pointer.isLeftButtonDown())) {
        host_->setIgnoresMouseEvents(false);
        send(IslandEvent::selectSection("shelf"));
        return;
    }

    switch (HoverSupport::action(inside, machine_.presentation(), hoverPending_, machine_.isPinned())) {
    case HoverAction::none: break;
    case HoverAction::scheduleOpen:
        if (moved) scheduleHover(HoverPending::open, settings_.openDelay.value());
        break;
    case HoverAction::scheduleClose:
        if (moved || cause == PointerCause::holdEnded) scheduleHover(HoverPending::close, settings_.closeDelay.value());
        break;
    case HoverAction::cancelPending: cancelHover(); break;
    }
}

bool IslandController::pointerIsOnIsland() {
    const Point pointer = pointerLocation();
    bool inside = false;
    for (const Rect& r : hoverFootprint()) inside = inside || r.contains(pointer);
    return sticky_.update(pointer, inside, backends_.queue.now());
}

void IslandController::scheduleHover(HoverPending kind, double delay) {
    hoverTimer_.cancel();
    hoverPending_ = kind;
    hoverTimer_ = backends_.queue.postAfter(delay, weakly([kind](IslandController& c) { c.hoverFired(kind); }));
}

void IslandController::cancelHover() {
    hoverTimer_.cancel();
    hoverTimer_ = WorkItem();
    hoverPending_.reset();
}

void IslandController::hoverFired(HoverPending kind) {
    hoverPending_.reset();
    hoverTimer_ = WorkItem();
    if (kind == HoverPending::open) {
        send(IslandEvent::hoverOpenElapsed());
        return;
    }
    const auto blockers = IslandInteraction::shared().hoverCloseBlockers(backends_.pointer.isLeftButtonDown());
    machine_.closeBlockers = blockers;
    if (!blockers.empty()) {
        // Tried again until the blockers are gone.
        scheduleHover(HoverPending::close, settings_.closeDelay.value());
        return;
    }
    if (!pointerIsOnIsland()) send(IslandEvent::hoverCloseElapsed());
}

void IslandController::clickedElsewhere() {
    if (!islandIsOpen() || !host_ || !host_->metrics()) return;
    machine_.closeBlockers = IslandInteraction::shared().clickOutsideBlockers();
    const Point pointer = pointerLocation();
    if (hoverRegion().contains(pointer)) return;
    for (const Rect& area : satelliteScreenBounds())
        if (area.contains(pointer)) return;
    send(IslandEvent::clickOutside());
}

void IslandController::handleScroll(const EventMonitorEvent& event) {
    if (event.scrollPhase == ScrollPhase::momentum) return;
    const Date now = backends_.queue.now();
    // A wheel reports each notch as an event of its own, without phases, and
    // so does a touchpad on X11: events that follow each other quickly make
    // one gesture, which fires at most once (a notch is enough), so a long
    // turn of the wheel does not run through every section.
    bool begins = event.scrollPhase == ScrollPhase::began;
    if (event.scrollPhase == ScrollPhase::none) {
        begins = !lastWheelEvent_ || secondsBetween(lastWheelEvent_->handled, lastWheelEvent_->stamp, now,
                                                    event.timestamp) > kWheelGestureGap;
        lastWheelEvent_ = WheelMoment{now, event.timestamp};
    }
    if (begins) {
        scroll_.begin();
        double band = 38;
        if (host_ && host_->metrics()) band = host_->metrics()->notchHeight() + 6;
        double yFromTop = 0;
        if (host_) yFromTop = host_->panelFrame().maxY() - toIsland(Point{event.x, event.y}).y;
        scrollDrivesIsland_ = ScrollGestureSupport::isIslandGesture(machine_.presentation(), yFromTop, band);
    }
    if (!scrollDrivesIsland_) return;

    const double k = event.hasPreciseScrollingDeltas ? 1 : kLineScrollFactor;
    const auto gesture =
        scroll_.add(event.scrollDeltaX * k, event.scrollDeltaY * k, event.isDirectionInvertedFromDevice);
    if (!gesture) return;
    using Gesture = ScrollGestureRecognizer::Gesture;
    const bool compact = machine_.presentation() == IslandPresentation::compact;
    switch (*gesture) {
    case Gesture::pageNext:
    case Gesture::pagePrevious:
        if (compact) {
            backends_.activities.cycle(*gesture == Gesture::pageNext ? 1 : -1);
        } else {
            send(*gesture == Gesture::pageNext ? IslandEvent::pageNext() : IslandEvent::pagePrevious());
        }
        break;
    case Gesture::swipeDown:
        send(machine_.presentation() == IslandPresentation::expanded ? IslandEvent::click() : IslandEvent::swipeDown());
        break;
    case Gesture::swipeUp:
        if (islandIsOpen()) send(IslandEvent::escape());
        break;
    }
}

void IslandController::islandClicked() {
    if (machine_.presentation() == IslandPresentation::compact && compactActivity_) {
        if (const auto activity = backends_.activities.activity(compactActivity_->id)) {
            if (activity->onTap) {
                activity->onTap();
                return;
            }
            if (activity->sectionID && isListed(*activity->sectionID)) {
                send(IslandEvent::selectSection(*activity->sectionID));
                return;
            }
        }
    }
    send(IslandEvent::click());
}

void IslandController::dragEnteredIsland() {
    if (!isListed("shelf")) return;
    if (backends_.shelf.setDropTargeted) backends_.shelf.setDropTargeted(true);
    if (machine_.presentation() == IslandPresentation::full && machine_.selectedSection() == "shelf") return;
    send(IslandEvent::selectSection("shelf"));
}
