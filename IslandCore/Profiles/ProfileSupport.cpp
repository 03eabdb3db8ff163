#include "IslandCore/Profiles/ProfileSupport.h"

#include <algorithm>

namespace ProfileSupport {

namespace {
bool contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}
} // namespace

std::vector<std::string> sections(const std::optional<IslandProfile>& profile,
                                  const std::vector<std::string>& userVisible,
                                  const std::vector<std::string>& running) {
    if (!profile || !profile->sections || profile->sections->empty()) return userVisible;
    std::vector<std::string> result;
    for (const std::string& id : *profile->sections)
        if (contains(userVisible, id) && !contains(result, id)) result.push_back(id);
    if (result.empty()) return userVisible;
    for (const std::string& id : userVisible)
        if (contains(running, id) && !contains(result, id)) result.push_back(id);
    return result;
}

} // namespace ProfileSupport
