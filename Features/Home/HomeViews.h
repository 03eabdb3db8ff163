#pragma once

// Gives the home module its views over these services: App/ calls this once
// at start-up, after the registry exists.

#include "Features/Home/HomeView.h"

class FeatureRegistry;

namespace HomeViews {

void registerFactory(FeatureRegistry& registry, HomeServices services);

}  // namespace HomeViews
