#include "IslandCore/Island/ScreenSpace.h"

namespace ScreenSpace {

Point flipped(Point point, double primaryBottom) { return {point.x, primaryBottom - point.y}; }

Rect flipped(const Rect& rect, double primaryBottom) {
    if (rect.isNull()) return rect;
    const Rect r = rect.standardized();
    return Rect(r.minX(), primaryBottom - r.maxY(), r.width(), r.height());
}

}  // namespace ScreenSpace
