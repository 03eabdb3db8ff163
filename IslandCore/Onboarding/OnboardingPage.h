#pragma once

// The page the first-run window shows: the welcome page, the page of one
// permission, or the summary.

#include "IslandCore/Permissions/OnboardingPermission.h"

struct OnboardingPage {
    enum class Kind { welcome, permission, done };

    Kind kind = Kind::welcome;
    OnboardingPermission permission = OnboardingPermission::accessibility;  // read only for `permission` pages

    static constexpr OnboardingPage welcome() { return {}; }
    static constexpr OnboardingPage done() { return {Kind::done, OnboardingPermission::accessibility}; }
    static constexpr OnboardingPage of(OnboardingPermission p) { return {Kind::permission, p}; }

    bool isPermission() const { return kind == Kind::permission; }

    // Same kind and, for permission pages, the same permission.
    friend constexpr bool operator==(const OnboardingPage& a, const OnboardingPage& b) {
        return a.kind == b.kind && (a.kind != Kind::permission || a.permission == b.permission);
    }
};
