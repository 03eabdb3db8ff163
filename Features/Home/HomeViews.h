#pragma once

// Gives the home module its views: App/ calls this once at start-up, after
// the registry is installed.

class FeatureRegistry;

namespace HomeViews {

void registerFactory(FeatureRegistry& registry);

}  // namespace HomeViews
