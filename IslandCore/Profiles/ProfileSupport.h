#pragma once

// Profile rules shared by the sampler, the engine, the profile service, the
// island and the settings page: which kind an application is, the built-in
// profiles and rules, and the sections the island shows under a profile.
//
// Applications are named by desktop-file id on Linux; the sets below keep the
// identifiers of other systems too, so stored rules keep meaning the same.

#include "IslandCore/Profiles/AppCategory.h"
#include "IslandCore/Profiles/IslandProfile.h"
#include "IslandCore/Profiles/ProfileRule.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ProfileSupport {

inline constexpr const char* defaultProfileID = "default";

const std::unordered_set<std::string>& meetingApps();
const std::unordered_set<std::string>& ideApps();
const std::unordered_set<std::string>& mediaApps();
// Prefixes that make any application id an IDE ("com.jetbrains.", "jetbrains-").
const std::vector<std::string>& ideAppPrefixes();

// Meetings, then IDEs, then media, then the browsers of the now-playing
// detection; anything else (and no application) is `other`. Exact and
// case-sensitive.
AppCategory category(const std::optional<std::string>& bundleID);

// "default", "meeting", "coding" and "media", in this order.
const std::vector<IslandProfile>& builtInProfiles();
// "builtin.meeting" (30), "builtin.media" (20) and "builtin.coding" (10).
const std::vector<ProfileRule>& builtInRules();
bool isBuiltInProfile(std::string_view id);

// The profile in force for a decided profile id: the first of `profiles`
// with that id; none for the default profile and for an id that no profile
// carries (a profile deleted or reset away), which leave the island as the
// user set it up.
const IslandProfile* activeProfile(const std::vector<IslandProfile>& profiles, std::string_view decidedID);

// The hold time to use for a stored "ProfileHoldSeconds": not finite gives
// 3, a negative value 0, and more than an hour an hour.
double holdSeconds(double stored);

// The sections the island shows under a profile: the user-visible list when
// there is no profile or it lists no sections; otherwise the profile's
// sections that are user-visible, in the profile's order (the user-visible
// list when none remains), followed by every user-visible section with a
// running activity that is not yet listed, in user-visible order. A section
// the profile lists twice comes out twice.
std::vector<std::string> sections(const std::optional<IslandProfile>& profile,
                                  const std::vector<std::string>& userVisible, const std::vector<std::string>& running);

}  // namespace ProfileSupport
