#include "IslandCore/Island/SatelliteLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncates toward zero; values that are not finite or do not fit count as 0
// or the largest count, so a degenerate rectangle never gives undefined behaviour.
int64_t truncatedCount(double q) {
    if (std::isnan(q) || q <= 0) return 0;
    if (q >= 1e15) return static_cast<int64_t>(1e15);
    return static_cast<int64_t>(q);
}

}  // namespace

int64_t SatelliteLayout::columnCapacity(const Rect& island, double topOffset) const {
    return truncatedCount((island.height() - topOffset + spacing) / (size + spacing));
}

std::vector<SatelliteLayout::Placed> SatelliteLayout::place(const std::vector<SatelliteSide>& sides, const Rect& island,
                                                            double topOffset) const {
    const int64_t capacity = columnCapacity(island, topOffset);
    std::vector<SatelliteSide> effective = sides;
    for (SatelliteSide column : {SatelliteSide::left, SatelliteSide::right}) {
        int64_t seen = 0;
        for (SatelliteSide& side : effective)
            if (side == column && seen++ >= capacity) side = SatelliteSide::under;
    }

    const double pitch = size + spacing;
    std::vector<Placed> placed(effective.size());
    int64_t leftIndex = 0;
    int64_t rightIndex = 0;
    for (std::size_t i = 0; i < effective.size(); ++i) {
        const SatelliteSide side = effective[i];
        if (side == SatelliteSide::under) continue;
        int64_t& k = side == SatelliteSide::left ? leftIndex : rightIndex;
        const double x = side == SatelliteSide::left ? island.minX() - gap - size / 2 : island.maxX() + gap + size / 2;
        const double y = island.minY() + topOffset + size / 2 + static_cast<double>(k) * pitch;
        placed[i] = {side, {x, y}};
        ++k;
    }

    int64_t perRow = truncatedCount((island.width() - 2 * edgeInset + spacing) / pitch);
    if (perRow < 2) perRow = 1;
    const auto totalUnder = static_cast<int64_t>(std::count(effective.begin(), effective.end(), SatelliteSide::under));
    int64_t j = 0;
    for (std::size_t i = 0; i < effective.size(); ++i) {
        if (effective[i] != SatelliteSide::under) continue;
        const int64_t row = j / perRow;
        const int64_t column = j % perRow;
        const int64_t inRow = std::min(perRow, totalUnder - row * perRow);
        const double x = island.midX() - (static_cast<double>(inRow) * pitch - spacing) / 2 + size / 2 +
                         static_cast<double>(column) * pitch;
        const double y = island.maxY() + gap + size / 2 + static_cast<double>(row) * pitch;
        placed[i] = {SatelliteSide::under, {x, y}};
        ++j;
    }
    return placed;
}

std::vector<Rect> SatelliteLayout::hoverAreas(const std::vector<Placed>& placed, const Rect& island) const {
    std::vector<Rect> areas;
    for (SatelliteSide side : {SatelliteSide::left, SatelliteSide::under, SatelliteSide::right}) {
        bool any = false;
        double lowest = 0;
        for (const Placed& p : placed) {
            if (p.side != side) continue;
            lowest = any ? std::max(lowest, p.center.y) : p.center.y;
            any = true;
        }
        if (!any) continue;
        const double bottom = lowest + size / 2 + 4;
        switch (side) {
        case SatelliteSide::left:
            areas.emplace_back(island.minX() - gap - size - 4, island.minY(), size + gap + 6, bottom - island.minY());
            break;
        case SatelliteSide::under:
            areas.emplace_back(island.minX(), island.maxY() - 2, island.width(), bottom - island.maxY() + 2);
            break;
        case SatelliteSide::right:
            areas.emplace_back(island.maxX() - 2, island.minY(), size + gap + 6, bottom - island.minY());
            break;
        }
    }
    return areas;
}

std::vector<SatelliteSide> SatelliteLayout::sides(const std::vector<std::string>& ids,
                                                  const std::map<std::string, SatelliteSide>& choices) {
    std::vector<SatelliteSide> out;
    out.reserve(ids.size());
    for (const std::string& id : ids) {
        const auto found = choices.find(id);
        out.push_back(found == choices.end() ? SatelliteSide::under : found->second);
    }
    return out;
}
