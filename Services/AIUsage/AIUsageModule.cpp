#include "Services/AIUsage/AIUsageModule.h"

#include "Services/AIUsage/AIUsageService.h"

void AIUsageModule::setActive(bool active) {
    if (auto* service = AIUsageService::installed()) service->setActive(active);
}
