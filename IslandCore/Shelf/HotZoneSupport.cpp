#include "IslandCore/Shelf/HotZoneSupport.h"

#include <algorithm>

namespace HotZoneSupport {

std::optional<Rect> zone(ScreenCorner corner, Rect screenFrame, double size) {
    const double s = size > 1 ? size : 1;
    switch (corner) {
    case ScreenCorner::off: return std::nullopt;
    case ScreenCorner::bottomLeft: return Rect(screenFrame.minX(), screenFrame.minY(), s, s);
    case ScreenCorner::topLeft: return Rect(screenFrame.minX(), screenFrame.maxY() - s, s, s);
    case ScreenCorner::bottomRight: return Rect(screenFrame.maxX() - s, screenFrame.minY(), s, s);
    case ScreenCorner::topRight: return Rect(screenFrame.maxX() - s, screenFrame.maxY() - s, s, s);
    }
    return std::nullopt;
}

Point panelOrigin(ScreenCorner corner, Rect visibleFrame, Size size, double margin) {
    const Rect& v = visibleFrame;
    switch (corner) {
    case ScreenCorner::off:
    case ScreenCorner::bottomLeft: return {v.minX() + margin, v.minY() + margin};
    case ScreenCorner::topLeft: return {v.minX() + margin, v.maxY() - size.height - margin};
    case ScreenCorner::bottomRight: return {v.maxX() - size.width - margin, v.minY() + margin};
    case ScreenCorner::topRight: return {v.maxX() - size.width - margin, v.maxY() - size.height - margin};
    }
    return {v.minX() + margin, v.minY() + margin};
}

Rect clampedFrame(Point center, Size size, Rect bounds) {
    double x = std::max(bounds.minX(), center.x - size.width / 2);
    x = std::min(x, bounds.maxX() - size.width);
    double y = std::max(bounds.minY(), center.y - size.height / 2);
    y = std::min(y, bounds.maxY() - size.height);
    return Rect(x, y, size.width, size.height);
}

}  // namespace HotZoneSupport
