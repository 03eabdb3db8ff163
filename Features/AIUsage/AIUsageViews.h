#pragma once

// The AI section's views as the island builds them: the compact and full
// layouts of AIUsageView over the installed usage service, and the Claude
// Code working wing's own views. App/ calls registerViews() once after the
// registry exists.

class FeatureRegistry;

namespace AIUsageViews {

void registerViews(FeatureRegistry& registry);

}  // namespace AIUsageViews
