#include "IslandCore/Shelf/ShelfLayoutSupport.h"

#include <algorithm>
#include <cmath>

namespace ShelfLayoutSupport {

GridColumns gridColumns(double width, double minimum, double maximum, double spacing) {
    if (!std::isfinite(width) || width <= 0) return {1, minimum};
    // n columns need n × minimum + (n − 1) × spacing.
    const double fit = std::floor((width + spacing) / (minimum + spacing));
    const std::int64_t count = fit < 1 ? 1 : static_cast<std::int64_t>(std::min(fit, 1e6));
    const double available = (width - spacing * static_cast<double>(count - 1)) / static_cast<double>(count);
    return {count, std::clamp(available, minimum, maximum)};
}

CellRange visibleCells(std::int64_t count, std::int64_t perLine, double lineExtent, double spacing, double inset,
                       double visibleStart, double visibleEnd) {
    if (count <= 0 || perLine <= 0 || lineExtent <= 0 || visibleEnd <= visibleStart) return {0, 0};
    const double pitch = lineExtent + spacing;
    const std::int64_t lines = (count + perLine - 1) / perLine;
    const double start = std::max(0.0, visibleStart - inset);
    const double end = std::max(0.0, visibleEnd - inset);
    // A line touches the span when it starts before its end and ends after its start.
    std::int64_t firstLine = static_cast<std::int64_t>(std::floor(start / pitch));
    if (start - static_cast<double>(firstLine) * pitch >= lineExtent) ++firstLine;
    std::int64_t lastLine = static_cast<std::int64_t>(std::ceil(end / pitch));
    firstLine = std::clamp<std::int64_t>(firstLine, 0, lines);
    lastLine = std::clamp<std::int64_t>(lastLine, firstLine, lines);
    return {firstLine * perLine, std::min(count, lastLine * perLine)};
}

double fanOffset(std::int64_t index) { return static_cast<double>(std::clamp<std::int64_t>(index, 0, 4)) * 4.0; }

bool exceedsDragThreshold(double dx, double dy) { return dx * dx + dy * dy > 9.0; }

}  // namespace ShelfLayoutSupport
