#include "Features/AIUsage/AIUsageViews.h"

#include "Features/AIUsage/AIUsageView.h"
#include "Features/AIUsage/ClaudeWingViews.h"
#include "Island/WidgetView.h"
#include "Platform/MainQueue.h"
#include "Services/AIUsage/AIUsageService.h"
#include "Services/Island/FeatureRegistry.h"
#include "Settings/SettingsStore.h"

void AIUsageViews::registerViews(FeatureRegistry& registry) {
    registry.setViewFactory(
        AIUsageService::kSectionID, [](FeatureModule&, FeatureViewKind kind) -> std::unique_ptr<FeatureView> {
            AIUsageService* service = AIUsageService::installed();
            if (!service) return nullptr;
            return std::make_unique<WidgetView>(new AIUsageView(
                *service, SettingsStore::shared(), kind == FeatureViewKind::expanded, MainQueue::shared()));
        });
    ClaudeWingViews::registerRenderers();
}
