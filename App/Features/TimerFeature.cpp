#include "App/Features/TimerFeature.h"

#include "Features/Timers/TimerSectionViews.h"
#include "Services/Timers/TimerModule.h"

TimerFeature::TimerFeature(Backends backends)
    : timers_(backends.queue, backends.defaults, backends.settings, backends.activities, backends.sounds,
              &backends.session) {}

FeatureRegistry::ModuleRef TimerFeature::module() { return std::make_shared<TimerModule>(timers_); }

void TimerFeature::registerViews(FeatureRegistry& registry) { TimerSectionViews::registerViews(registry, timers_); }
