#include "IslandCore/Island/NotchGeometry.h"

#include <algorithm>
#include <cmath>

namespace NotchGeometry {

namespace {
// A scale below 1 (or one that is not a number) counts as 1.
double effectiveScale(double scale) { return scale >= 1 ? scale : 1; }
double aligned(double edge, double k) { return std::round(edge * k) / k; }
}  // namespace

Rect pixelAligned(const Rect& rect, double scale) {
    if (rect.isNull()) return rect;
    const double k = effectiveScale(scale);
    const double minX = aligned(rect.minX(), k);
    const double minY = aligned(rect.minY(), k);
    const double maxX = aligned(rect.maxX(), k);
    const double maxY = aligned(rect.maxY(), k);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

NotchMetrics metrics(const Rect& screenFrame, double safeAreaTop, std::optional<double> auxiliaryLeftWidth,
                     std::optional<double> auxiliaryRightWidth, double menuBarHeight, double backingScale,
                     bool pillStyle) {
    const Rect& s = screenFrame;
    NotchMetrics m;
    m.screenFrame = s;
    m.backingScale = effectiveScale(backingScale);

    Rect notch;
    const bool hasAuxiliary =
        auxiliaryLeftWidth && auxiliaryRightWidth && *auxiliaryLeftWidth > 0 && *auxiliaryRightWidth > 0;
    const double between = hasAuxiliary ? s.width() - *auxiliaryLeftWidth - *auxiliaryRightWidth : 0;
    if (safeAreaTop > 0 && hasAuxiliary && between > 0) {
        notch = Rect(s.minX() + *auxiliaryLeftWidth, s.maxY() - safeAreaTop, between, safeAreaTop);
        m.hasHardwareNotch = true;
    } else if (pillStyle) {
        const double height = std::max(menuBarHeight - 6, minimumPillHeight);
        notch = Rect(s.midX() - pillWidth / 2, s.maxY() - pillInset - height, pillWidth, height);
        m.pill = true;
        m.topInset = pillInset;
    } else {
        const double height = std::max(menuBarHeight, minimumVirtualHeight);
        notch = Rect(s.midX() - virtualNotchWidth / 2, s.maxY() - height, virtualNotchWidth, height);
    }
    m.notchRect = pixelAligned(notch, m.backingScale);
    return m;
}

}  // namespace NotchGeometry
