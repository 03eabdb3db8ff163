#include "Features/AIUsage/AIUsageViews.h"

#include "Features/AIUsage/AIUsageView.h"
#include "Features/AIUsage/ClaudeWingViews.h"
#include "Island/WidgetView.h"
#include "Platform/MainQueue.h"
#include "Services/AIUsage/AIUsageService.h"
#include "Services/Island/FeatureRegistry.h"
#include "Settings/SettingsStore.h"

void AIUsageViews::registerViews(FeatureRegistry& registry, AIUsageService& usage, ClaudeActivityService& claude) {
    // The section's factory keeps the wing renderers' service while the registry keeps the factory.
    registry.setViewFactory(
        AIUsageService::kSectionID,
        [&usage, wings = ClaudeWingViews::registerRenderers(claude)](
            FeatureModule&, FeatureViewKind kind) -> std::unique_ptr<FeatureView> {
            return std::make_unique<WidgetView>(new AIUsageView(
                usage, SettingsStore::shared(), kind == FeatureViewKind::expanded, MainQueue::shared()));
        });
}
