#include "App/Features/OnboardingFeature.h"

#include <utility>

OnboardingFeature::OnboardingFeature(Backends backends)
    : window_({backends.permissions, backends.defaults, backends.queue, notifications_, std::move(backends.trusted)}) {}
