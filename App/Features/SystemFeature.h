#pragma once

// The system section: statistics read from /proc, hwmon, drm and statvfs,
// sampled while a view shows them, and the battery of the utilities.
//
//   SystemFeature systemStats({mainQueue, utilities.battery()});

#include "App/Features/Feature.h"
#include "Platform/Linux/ProcSystemCounters.h"
#include "Services/System/SystemStatsService.h"

class BatteryService;
class MainQueue;

class SystemFeature final : public Feature {
public:
    struct Backends {
        MainQueue& queue;
        BatteryService& battery;
    };

    explicit SystemFeature(Backends backends);
    SystemFeature(const SystemFeature&) = delete;
    SystemFeature& operator=(const SystemFeature&) = delete;

    void registerViews(FeatureRegistry& registry) override;

    SystemStatsService& stats() { return stats_; }

private:
    BatteryService& battery_;
    ProcSystemCounters counters_;
    SystemStatsService stats_;
};
