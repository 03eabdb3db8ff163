#include "IslandCore/Island/WindowPlacement.h"

#include <algorithm>
#include <optional>

namespace {

// Whether the two rectangles share an area; never for a null or empty one.
bool overlap(const Rect& a, const Rect& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// Whether `inner` lies wholly within `outer` (edges may touch); never for a null or empty one.
bool within(const Rect& inner, const Rect& outer) {
    if (inner.isEmpty() || outer.isEmpty()) return false;
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

// The frame centred in the part of the work area below `island` (the whole
// work area for a null island); none when it does not fit there.
std::optional<Point> centredBelow(Size frame, const Rect& workArea, const Rect& island) {
    const double top =
        island.isNull() ? workArea.minY() : std::max(workArea.minY(), island.maxY() + WindowPlacement::kGap);
    const double room = workArea.maxY() - top;
    if (frame.width > workArea.width() || frame.height > room) return std::nullopt;
    return Point{workArea.minX() + (workArea.width() - frame.width) / 2, top + (room - frame.height) / 2};
}

}  // namespace

WindowPlacement WindowPlacement::place(Size frame, const Clearance& clearance) {
    const Rect& work = clearance.workArea;
    if (!clearance.open.isNull())
        if (const auto origin = centredBelow(frame, work, clearance.open)) return {*origin, Island::stays};
    if (const auto origin = centredBelow(frame, work, clearance.closed))
        return {*origin, clearance.open.isNull() ? Island::stays : Island::closes};
    // Too small for the window beside any island: centred in the work area,
    // its top left kept on screen when it is larger still.
    const Point origin{work.minX() + std::max(0.0, (work.width() - frame.width) / 2),
                       work.minY() + std::max(0.0, (work.height() - frame.height) / 2)};
    const bool islandShown = !clearance.open.isNull() || !clearance.closed.isNull();
    return {origin, islandShown ? Island::hides : Island::stays};
}

WindowPlacement WindowPlacement::placeAgain(const Rect& frame, const Clearance& clearance,
                                            const std::vector<Rect>& screens) {
    const bool onScreen =
        std::any_of(screens.begin(), screens.end(), [&](const Rect& screen) { return within(frame, screen); });
    if (onScreen && !overlap(frame, clearance.open) && !overlap(frame, clearance.closed))
        return {frame.origin, Island::stays};
    return place(frame.size, clearance);
}
