#pragma once

// The AI section's views as the island builds them: the compact and full
// layouts of AIUsageView over the usage service, and the Claude Code working
// wing's own views over the activity service. App/ calls registerViews() once
// after the registry exists.

class AIUsageService;
class ClaudeActivityService;
class FeatureRegistry;

namespace AIUsageViews {

void registerViews(FeatureRegistry& registry, AIUsageService& usage, ClaudeActivityService& claude);

}  // namespace AIUsageViews
