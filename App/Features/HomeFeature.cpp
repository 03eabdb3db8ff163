#include "App/Features/HomeFeature.h"

#include "Features/Home/HomeViews.h"

void HomeFeature::registerViews(FeatureRegistry& registry) { HomeViews::registerFactory(registry, services_); }
