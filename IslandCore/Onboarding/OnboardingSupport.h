#pragma once

// The rules of the first-run flow over permission states.

#include "IslandCore/Onboarding/OnboardingPage.h"
#include "IslandCore/Permissions/PermissionState.h"

#include <optional>
#include <vector>

namespace OnboardingSupport {

// Granted and asked count as done (a system-audio answer cannot be read);
// denied and not asked do not.
bool isDone(PermissionState state);

// The state of `permission` in `states`; a missing entry reads as not asked.
PermissionState state(const PermissionStates& states, OnboardingPermission permission);

// The permissions that still need a page, in the fixed order: every one
// whose state is not done (a missing one included).
std::vector<OnboardingPermission> steps(const PermissionStates& states);

// The page after `page`: from the welcome page the first of `queue` (the
// summary when it is empty); from a permission the one after it in `queue`
// (the summary when it is the last or not in the queue); the summary stays.
OnboardingPage next(const OnboardingPage& page, const std::vector<OnboardingPermission>& queue);

// The 1-based place of `permission` in `queue`, or none.
std::optional<int> position(OnboardingPermission permission, const std::vector<OnboardingPermission>& queue);

}  // namespace OnboardingSupport
