#include "IslandCore/Island/SectionOrderSupport.h"

#include <algorithm>
#include <utility>

namespace SectionOrderSupport {

namespace {
bool containsID(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// index + delta clamped to 0 ... last, without overflow for extreme deltas.
int64_t clampedStep(int64_t index, int64_t delta, int64_t last) {
    if (delta >= 0) return delta >= last - index ? last : index + delta;
    return delta <= -index ? 0 : index + delta;
}
}  // namespace

std::vector<std::string> merged(const std::vector<std::string>& stored, const std::vector<std::string>& known) {
    std::vector<std::string> out;
    for (const std::string& id : stored)
        if (containsID(known, id) && !containsID(out, id)) out.push_back(id);
    for (const std::string& id : known)
        if (!containsID(out, id)) out.push_back(id);
    return out;
}

std::vector<std::string> visible(const std::vector<std::string>& order, const std::set<std::string>& disabled) {
    std::vector<std::string> out;
    for (const std::string& id : order)
        if (!disabled.contains(id)) out.push_back(id);
    return out;
}

std::vector<std::string> promoted(const std::string& id, const std::vector<std::string>& order) {
    const auto found = std::find(order.begin(), order.end(), id);
    if (found == order.end() || found == order.begin()) return order;
    std::vector<std::string> out = order;
    out.erase(out.begin() + (found - order.begin()));
    out.insert(out.begin(), id);
    return out;
}

std::optional<std::string> neighbor(const std::optional<std::string>& id, const std::vector<std::string>& order,
                                    int64_t delta) {
    if (order.empty()) return std::nullopt;
    if (!id) return order.front();
    const auto found = std::find(order.begin(), order.end(), *id);
    if (found == order.end()) return order.front();
    const auto index = static_cast<int64_t>(found - order.begin());
    const auto last = static_cast<int64_t>(order.size()) - 1;
    return order[static_cast<std::size_t>(clampedStep(index, delta, last))];
}

std::vector<std::string> moved(const std::vector<std::string>& order, int64_t from, int64_t to) {
    const auto count = static_cast<int64_t>(order.size());
    if (from < 0 || from >= count) return order;
    std::vector<std::string> out = order;
    std::string element = std::move(out[static_cast<std::size_t>(from)]);
    out.erase(out.begin() + from);
    // Clamped to 0 ... count - 1, the valid insertion points of the shortened list plus its end.
    const int64_t target = std::clamp<int64_t>(to, 0, count - 1);
    out.insert(out.begin() + target, std::move(element));
    return out;
}

}  // namespace SectionOrderSupport
