#pragma once

// The five privacy permissions Korvid asks for, in the order every list, page
// sequence and summary follows. Stored and compared by their raw names.

#include "IslandCore/Foundation/EnumNames.h"

#include <array>
#include <optional>
#include <string_view>

enum class OnboardingPermission { accessibility, screenRecording, systemAudio, calendars, camera };

inline constexpr EnumNames<OnboardingPermission, 5> kOnboardingPermissionNames{{{
    {OnboardingPermission::accessibility, "accessibility"},
    {OnboardingPermission::screenRecording, "screenRecording"},
    {OnboardingPermission::systemAudio, "systemAudio"},
    {OnboardingPermission::calendars, "calendars"},
    {OnboardingPermission::camera, "camera"},
}}};

inline constexpr std::array<OnboardingPermission, 5> kAllOnboardingPermissions = kOnboardingPermissionNames.allCases();

constexpr std::string_view toString(OnboardingPermission value) { return kOnboardingPermissionNames.toString(value); }
constexpr std::optional<OnboardingPermission> onboardingPermissionFromString(std::string_view raw) {
    return kOnboardingPermissionNames.fromString(raw);
}
