#pragma once

// The state of one privacy permission as Korvid can read it.

#include "IslandCore/Foundation/EnumNames.h"
#include "IslandCore/Permissions/OnboardingPermission.h"

#include <map>
#include <optional>
#include <string_view>

enum class PermissionState {
    granted,  // the system reports it allowed
    denied,  // the system reports it refused or restricted
    notAsked,  // not allowed, and nothing says the user refused it
    asked,  // the request was raised once and its answer cannot be read (system audio)
};

inline constexpr EnumNames<PermissionState, 4> kPermissionStateNames{{{
    {PermissionState::granted, "granted"},
    {PermissionState::denied, "denied"},
    {PermissionState::notAsked, "notAsked"},
    {PermissionState::asked, "asked"},
}}};

constexpr std::string_view toString(PermissionState value) { return kPermissionStateNames.toString(value); }
constexpr std::optional<PermissionState> permissionStateFromString(std::string_view raw) {
    return kPermissionStateNames.fromString(raw);
}

using PermissionStates = std::map<OnboardingPermission, PermissionState>;
