#include "IslandCore/Island/SatelliteReorder.h"

#include <algorithm>
#include <set>

namespace SatelliteReorder {

namespace {
SatelliteSide sideOf(const SideMap& sides, const std::string& id) {
    const auto found = sides.find(id);
    return found == sides.end() ? SatelliteSide::under : found->second;
}
}  // namespace

std::pair<std::vector<std::string>, SideMap> move(const std::string& id, const std::vector<std::string>& order,
                                                  const SideMap& sides, SatelliteSide target,
                                                  const std::optional<std::string>& before) {
    std::vector<std::string> out;
    for (const std::string& entry : order)
        if (entry != id) out.push_back(entry);
    SideMap newSides = sides;
    newSides[id] = target;

    if (before) {
        const auto anchor = std::find(out.begin(), out.end(), *before);
        if (anchor != out.end()) {
            out.insert(anchor, id);
            return {out, newSides};
        }
    }
    for (auto it = out.rbegin(); it != out.rend(); ++it) {
        if (sideOf(newSides, *it) == target) {
            out.insert(it.base(), id);
            return {out, newSides};
        }
    }
    out.push_back(id);
    return {out, newSides};
}

std::vector<std::string> merge(const std::vector<std::string>& visibleOrder,
                               const std::vector<std::string>& fullOrder) {
    const std::set<std::string> visible(visibleOrder.begin(), visibleOrder.end());
    std::vector<std::string> out = fullOrder;
    std::size_t next = 0;
    for (std::string& entry : out) {
        if (next >= visibleOrder.size()) break;
        if (visible.contains(entry)) entry = visibleOrder[next++];
    }
    return out;
}

std::vector<std::string> step(const std::string& id, const std::vector<std::string>& order, int64_t delta) {
    const auto found = std::find(order.begin(), order.end(), id);
    if (found == order.end()) return order;
    const auto index = static_cast<int64_t>(found - order.begin());
    const auto last = static_cast<int64_t>(order.size()) - 1;
    int64_t target;
    if (delta >= 0)
        target = delta >= last - index ? last : index + delta;
    else
        target = delta <= -index ? 0 : index + delta;
    std::vector<std::string> out = order;
    std::swap(out[static_cast<std::size_t>(index)], out[static_cast<std::size_t>(target)]);
    return out;
}

}  // namespace SatelliteReorder
