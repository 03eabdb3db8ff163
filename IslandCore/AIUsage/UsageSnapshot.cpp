#include "IslandCore/AIUsage/UsageSnapshot.h"

#include "IslandCore/AIUsage/AIUsageSupport.h"

std::string UsageSnapshot::Limit::id() const { return provider + "/" + limitId.value_or("") + "/" + window; }

std::string UsageSnapshot::Limit::title() const {
    std::string name = AIUsageSupport::providerLabel(provider);
    if (limitId && !limitId->empty() && *limitId != provider && *limitId != "default") name += " " + *limitId;
    return name + " \u00B7 " + AIUsageSupport::windowLabel(window);
}
