#include "App/Features/AIUsageFeature.h"

#include "Features/AIUsage/AIUsageViews.h"
#include "Platform/Linux/InotifyFileWatcher.h"
#include "Platform/ThisProcess.h"
#include "Services/AIUsage/AIUsageModule.h"
#include "Services/Shell/AppPaths.h"

AIUsageFeature::AIUsageFeature(Backends backends)
    : usage_(AIUsageService::Backends{backends.queue, backends.settings, backends.activities, backends.sounds,
                                      backends.workspace, std::move(backends.children)},
             AIUsageService::Configuration{ThisProcess::programFolder() / "countwell", {}, AppPaths::support()}),
      claude_(ClaudeActivityService::Backends{backends.queue, backends.settings, backends.activities, backends.sounds,
                                              InotifyFileWatcher::factory(backends.queue)},
              ClaudeActivityService::defaultLogFolder()) {
    claude_.refresh();
}

FeatureRegistry::ModuleRef AIUsageFeature::module() { return std::make_shared<AIUsageModule>(&usage_); }

void AIUsageFeature::registerViews(FeatureRegistry& registry) {
    AIUsageViews::registerViews(registry, usage_, claude_);
}
