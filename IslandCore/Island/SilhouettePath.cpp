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

bool sameStructure(const Path& a, const Path& b) {
    return std::equal(a.elements.begin(), a.elements.end(), b.elements.begin(), b.elements.end(),
                      [](const Path::Element& x, const Path::Element& y) { return x.type == y.type; });
}

std::optional<Path> interpolate(const Path& from, const Path& to, double fraction) {
    if (!sameStructure(from, to)) return std::nullopt;
    const auto mix = [fraction](Point a, Point b) {
        return Point{a.x + (b.x - a.x) * fraction, a.y + (b.y - a.y) * fraction};
    };
    Path path = to;
    for (size_t i = 0; i < path.elements.size(); ++i)
        for (size_t k = 0; k < path.elements[i].points.size(); ++k)
            path.elements[i].points[k] = mix(from.elements[i].points[k], to.elements[i].points[k]);
    return path;
}

}  // namespace SilhouettePath
