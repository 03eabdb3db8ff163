#include "IslandCore/Island/HoverSupport.h"

namespace HoverSupport {

Rect activeRegion(const Rect& silhouette, IslandPresentation presentation, double screenTop, double slop) {
    if (presentation == IslandPresentation::hidden || silhouette.isNull()) return Rect::null();
    Rect grown;
    if (presentation == IslandPresentation::compact) {
        const Rect s = silhouette.standardized();
        grown = Rect(s.minX() - slop, s.minY() - slop, s.width() + 2 * slop, s.height() + slop);
    } else {
        grown = silhouette.insetBy(-2, -2);
    }
    if (grown.isNull()) return grown;
    return Rect(grown.minX(), grown.minY(), grown.width(), screenTop - grown.minY() + 1);
}

HoverAction action(bool isInside, IslandPresentation presentation, std::optional<HoverPending> pending, bool isPinned) {
    switch (presentation) {
    case IslandPresentation::hidden: return pending ? HoverAction::cancelPending : HoverAction::none;
    case IslandPresentation::compact:
        if (isInside) return pending == HoverPending::open ? HoverAction::none : HoverAction::scheduleOpen;
        return pending == HoverPending::open ? HoverAction::cancelPending : HoverAction::none;
    case IslandPresentation::expanded:
    case IslandPresentation::full: break;
    }
    if (isPinned) return pending ? HoverAction::cancelPending : HoverAction::none;
    if (isInside) return pending == HoverPending::close ? HoverAction::cancelPending : HoverAction::none;
    return pending == HoverPending::close ? HoverAction::none : HoverAction::scheduleClose;
}

}  // namespace HoverSupport
