#include "Services/AIUsage/AIUsageModule.h"

#include "Services/AIUsage/AIUsageService.h"

void AIUsageModule::setActive(bool active) {
    if (usage_) usage_->setActive(active);
}
