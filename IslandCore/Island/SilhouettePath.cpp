#include "IslandCore/Island/SilhouettePath.h"

#include <algorithm>

namespace SilhouettePath {

Path make(const Rect& rect, double topRadius, double bottomRadius, bool convexTop) {
    // The stored size, not the standardized one: a negative size counts as zero.
    const double w = std::max(rect.size.width, 0.0);
    const double h = std::max(rect.size.height, 0.0);

    double t = std::min(topRadius, h / 2);
    if (convexTop) t = std::min(t, w / 2);
    t = std::max(t, 0.0);
    const double b = std::max(std::min({bottomRadius, h / 2, w / 2}), 0.0);

    const double d = convexTop ? -t : t;
    const double left = rect.minX();
    const double right = left + w;
    const double top = rect.maxY();
    const double bottom = top - h;

    Path path;
    path.moveTo({left - d, top});
    path.quadCurveTo({left, top}, {left, top - t});
    path.lineTo({left, bottom + b});
    path.quadCurveTo({left, bottom}, {left + b, bottom});
    path.lineTo({right - b, bottom});
    path.quadCurveTo({right, bottom}, {right, bottom + b});
    path.lineTo({right, top - t});
    path.quadCurveTo({right, top}, {right + d, top});
    path.closeSubpath();
    return path;
}

int64_t elementCount(const Path& path) { return static_cast<int64_t>(path.elements.size()); }

} // namespace SilhouettePath
