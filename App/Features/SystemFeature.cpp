#include "App/Features/SystemFeature.h"

#include "Features/System/SystemStatsView.h"

SystemFeature::SystemFeature(Backends backends) : battery_(backends.battery), stats_(backends.queue, counters_) {}

void SystemFeature::registerViews(FeatureRegistry& registry) {
    SystemSectionViews::registerViews(registry, stats_, battery_);
}
