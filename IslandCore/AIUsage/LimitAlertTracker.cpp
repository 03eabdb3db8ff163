#include "IslandCore/AIUsage/LimitAlertTracker.h"

#include <algorithm>
#include <optional>

namespace {
// A drop of more than this many points re-arms a limit.
constexpr double kRearmDrop = 5;
}  // namespace

LimitAlertTracker::LimitAlertTracker(std::vector<double> thresholds) : thresholds_(std::move(thresholds)) {
    std::sort(thresholds_.begin(), thresholds_.end());
}

std::vector<LimitAlertTracker::Alert> LimitAlertTracker::update(const std::vector<UsageSnapshot::Limit>& limits) {
    std::vector<Alert> alerts;
    for (const auto& limit : limits) {
        if (!limit.usedPct) continue;
        const double pct = *limit.usedPct;
        const std::string key = limit.id();

        bool rearm = false;
        const auto lastReset = lastReset_.find(key);
        if (limit.resetsAtMs && (lastReset == lastReset_.end() || lastReset->second != *limit.resetsAtMs)) {
            rearm = true;
        } else {
            const auto lastPct = lastPct_.find(key);
            rearm = lastPct != lastPct_.end() && pct + kRearmDrop < lastPct->second;
        }
        if (rearm) fired_[key].clear();

        lastPct_[key] = pct;
        if (limit.resetsAtMs) lastReset_[key] = *limit.resetsAtMs;

        if (!limit.isCurrent()) continue;

        const auto fired = fired_.find(key);
        std::optional<double> highest;
        for (double threshold : thresholds_)
            if (pct >= threshold && (fired == fired_.end() || !fired->second.contains(threshold))) highest = threshold;
        if (!highest) continue;

        alerts.push_back({limit, *highest});
        auto& marked = fired_[key];
        for (double threshold : thresholds_)
            if (threshold <= *highest) marked.insert(threshold);
    }
    return alerts;
}
