#include "IslandCore/Island/StickyHoverRegion.h"

#include <algorithm>

void StickyHoverRegion::hold(const std::vector<Rect>& rects, Date until) {
    areas.clear();
    for (const Rect& r : rects)
        if (!r.isEmpty()) areas.push_back(r);
    expiresAt = areas.empty() ? std::nullopt : std::optional<Date>(until);
}

void StickyHoverRegion::clear() {
    areas.clear();
    expiresAt.reset();
}

bool StickyHoverRegion::update(Point mouse, bool insideCurrent, Date now) {
    if (insideCurrent) {
        clear();
        return true;
    }
    if (expiresAt && now < *expiresAt &&
        std::any_of(areas.begin(), areas.end(), [&](const Rect& r) { return r.contains(mouse); }))
        return true;
    clear();
    return false;
}
