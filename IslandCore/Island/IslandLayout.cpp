#include "IslandCore/Island/IslandLayout.h"

#include "IslandCore/Island/NotchGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
// Nearest whole number, halves away from zero.
double nearest(double x) { return std::round(x); }
}  // namespace

void IslandLayout::apply(IslandSizePreset preset, double customWidth, double customHeight) {
    if (const auto fixed = islandSizeScale(preset)) {
        widthScale = fixed->width;
        heightScale = fixed->height;
        return;
    }
    widthScale = IslandSizeCustomRange::clamped(customWidth);
    heightScale = IslandSizeCustomRange::clamped(customHeight);
}

Size IslandLayout::silhouetteSize(IslandPresentation presentation, const NotchMetrics& metrics,
                                  double compactExtraWidth, SectionSizeClass sizeClass) const {
    const double w = metrics.notchWidth();
    const double h = metrics.notchHeight();
    switch (presentation) {
    case IslandPresentation::hidden: return {w, 0};
    case IslandPresentation::compact: return {w + std::max(compactExtraWidth, 0.0), h};
    case IslandPresentation::expanded:
        return {std::max(w, nearest(expandedWidth * widthScale)), h + nearest(expandedContentHeight * heightScale)};
    case IslandPresentation::full: break;
    }
    switch (sizeClass) {
    case SectionSizeClass::regular:
        return {std::max(w, nearest(regularWidth * widthScale)), h + nearest(regularContentHeight * heightScale)};
    case SectionSizeClass::wide:
        return {std::max(w, nearest(fullWidth * widthScale)), h + nearest(wideContentHeight * heightScale)};
    case SectionSizeClass::large: break;
    }
    return {std::max(w, nearest(fullWidth * widthScale)), h + nearest(fullContentHeight * heightScale)};
}

IslandLayout::Radii IslandLayout::radii(IslandPresentation presentation, bool pill) const {
    switch (presentation) {
    case IslandPresentation::hidden:
    case IslandPresentation::compact:
        // The outline builder reduces these to half the height: a capsule.
        return pill ? Radii{1000, 1000} : Radii{compactTopRadius, compactBottomRadius};
    case IslandPresentation::expanded: return {pill ? pillOpenTopRadius : openTopRadius, expandedBottomRadius};
    case IslandPresentation::full: break;
    }
    return {pill ? pillOpenTopRadius : openTopRadius, fullBottomRadius};
}

Size IslandLayout::canvasSize(const NotchMetrics& metrics) const {
    const SatelliteLayout& s = satellites;
    const auto rows = static_cast<double>(std::max<int64_t>(s.maxRows, 1));
    const double width = std::max(metrics.notchWidth(), nearest(fullWidth * widthScale)) +
                         2 * (canvasMargin + std::max(s.gap + s.size + 6, openTopRadius));
    const double height = metrics.topInset + canvasMargin + s.gap + s.size * rows + s.spacing * (rows - 1) + 4 +
                          metrics.notchHeight() + nearest(fullContentHeight * heightScale);
    return {width, height};
}

Rect IslandLayout::windowFrame(const NotchMetrics& metrics) const {
    const Size canvas = canvasSize(metrics);
    const Rect frame(metrics.notchRect.midX() - canvas.width / 2, metrics.screenFrame.maxY() - canvas.height,
                     canvas.width, canvas.height);
    return NotchGeometry::pixelAligned(frame, metrics.backingScale);
}

Rect IslandLayout::silhouetteRect(Size size, Size canvas, double scale, double topInset) {
    const Rect rect((canvas.width - size.width) / 2, canvas.height - topInset - size.height, size.width, size.height);
    return NotchGeometry::pixelAligned(rect, scale);
}
