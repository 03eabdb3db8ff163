#pragma once

#include "IslandCore/Profiles/IslandProfile.h"

#include <optional>
#include <string>
#include <vector>

namespace ProfileSupport {

// The sections the island shows under a profile: the user-visible list when
// there is no profile or it lists no sections; otherwise the profile's
// sections that are user-visible, in the profile's order (the user-visible
// list when none remains), followed by every user-visible section with a
// running activity that is not yet listed, in user-visible order.
std::vector<std::string> sections(const std::optional<IslandProfile>& profile,
                                  const std::vector<std::string>& userVisible,
                                  const std::vector<std::string>& running);

} // namespace ProfileSupport
