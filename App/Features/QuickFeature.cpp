#include "App/Features/QuickFeature.h"

#include "Features/Quick/QuickGrid.h"
#include "Platform/MainQueue.h"

#include <utility>

QuickFeature::QuickFeature(Backends backends)
    : quick_(QuickService::userBackends(backends.queue, bookmarks_, backends.workspace, &backends.panels)),
      inputGrab_([&queue = backends.queue](std::function<void()> work) { queue.post(std::move(work)); }),
      cleanMode_(backends.queue, inputGrab_, backends.permissions),
      overlays_(cleanMode_, backends.queue) {
    cleanMode_.setOverlays(&overlays_);
}

void QuickFeature::registerViews(FeatureRegistry& registry) {
    QuickSectionViews::registerViews(registry, quick_, cleanMode_);
}
