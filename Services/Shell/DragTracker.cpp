#include "Services/Shell/DragTracker.h"

DragTracker::DragTracker(EventMonitorBackend& backend, DragPasteboard& pasteboard)
    : pasteboard_(pasteboard), monitors_(backend), baseline_(pasteboard.changeCount()) {}

void DragTracker::start() {
    if (started_) return;
    started_ = true;
    const auto leftDown = EventMonitorMask::of({EventMonitorEventType::leftMouseDown});
    // The monitors belong to this tracker and go with it, so the handlers may use `this`.
    monitors_.addGlobal(leftDown, [this](const EventMonitorEvent&) { baseline_ = pasteboard_.changeCount(); });
    monitors_.addLocal(leftDown, [this](const EventMonitorEvent& event) -> std::optional<EventMonitorEvent> {
        baseline_ = pasteboard_.changeCount();
        return event;
    });
}
