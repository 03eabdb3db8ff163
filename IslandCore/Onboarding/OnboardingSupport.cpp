#include "IslandCore/Onboarding/OnboardingSupport.h"

#include <algorithm>

namespace OnboardingSupport {

bool isDone(PermissionState state) { return state == PermissionState::granted || state == PermissionState::asked; }

PermissionState state(const PermissionStates& states, OnboardingPermission permission) {
    const auto it = states.find(permission);
    return it == states.end() ? PermissionState::notAsked : it->second;
}

std::vector<OnboardingPermission> steps(const PermissionStates& states) {
    std::vector<OnboardingPermission> result;
    for (const OnboardingPermission p : kAllOnboardingPermissions)
        if (!isDone(state(states, p))) result.push_back(p);
    return result;
}

OnboardingPage next(const OnboardingPage& page, const std::vector<OnboardingPermission>& queue) {
    switch (page.kind) {
    case OnboardingPage::Kind::welcome:
        return queue.empty() ? OnboardingPage::done() : OnboardingPage::of(queue.front());
    case OnboardingPage::Kind::permission: {
        const auto it = std::find(queue.begin(), queue.end(), page.permission);
        if (it == queue.end() || std::next(it) == queue.end()) return OnboardingPage::done();
        return OnboardingPage::of(*std::next(it));
    }
    case OnboardingPage::Kind::done: break;
    }
    return OnboardingPage::done();
}

std::optional<int> position(OnboardingPermission permission, const std::vector<OnboardingPermission>& queue) {
    const auto it = std::find(queue.begin(), queue.end(), permission);
    if (it == queue.end()) return std::nullopt;
    return static_cast<int>(it - queue.begin()) + 1;
}

}  // namespace OnboardingSupport
