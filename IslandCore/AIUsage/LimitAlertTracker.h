#pragma once

// Which limits have crossed which alert thresholds. Each snapshot's limits
// go through update(), which answers the crossings to announce: at most one
// per limit and snapshot, for the highest threshold newly crossed by a fresh
// reading (the lower ones crossed with it count as announced too). A limit
// is re-armed when its reset time changes (or first appears) or, with an
// unchanged one, when its usage drops by more than 5 points. Every reading
// with a percentage is remembered, fresh or not. Limits are told apart by
// their id (provider/limit id/window).

#include "IslandCore/AIUsage/UsageSnapshot.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class LimitAlertTracker {
public:
    struct Alert {
        UsageSnapshot::Limit limit;
        double threshold = 0;
        friend bool operator==(const Alert&, const Alert&) = default;
    };

    // Thresholds in percent, in any order.
    explicit LimitAlertTracker(std::vector<double> thresholds);

    std::vector<Alert> update(const std::vector<UsageSnapshot::Limit>& limits);

    const std::vector<double>& thresholds() const { return thresholds_; }

    friend bool operator==(const LimitAlertTracker&, const LimitAlertTracker&) = default;

private:
    std::vector<double> thresholds_;
    std::map<std::string, std::set<double>> fired_;
    std::map<std::string, double> lastPct_;
    std::map<std::string, int64_t> lastReset_;
};
