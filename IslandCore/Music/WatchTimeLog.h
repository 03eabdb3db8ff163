#pragma once

// Seconds of video watched per day, kept for the latest days. Stored as
// watchtime.json in the support folder: {"days": {"2026-01-31": 125.5, ...}}.

#include "IslandCore/Foundation/Calendar.h"
#include "IslandCore/Foundation/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>

struct WatchTimeLog {
    // Day key ("%04d-%02d-%02d", so string order is date order) to seconds.
    std::map<std::string, double> days;

    static std::string dayKey(Date date, const Calendar& calendar);

    // Adds min(to - from, maxChunk) to the day of `to`, when that is above 0.
    void add(Date from, Date to, double maxChunk, const Calendar& calendar);

    // The seconds logged for the day of `date`; 0 when none.
    double seconds(Date date, const Calendar& calendar) const;

    // Keeps the latest `keep` days.
    void prune(int64_t keep);

    nlohmann::json toJson() const;
    // None unless "days" is an object of finite numbers.
    static std::optional<WatchTimeLog> fromJson(const nlohmann::json& json);

    friend bool operator==(const WatchTimeLog&, const WatchTimeLog&) = default;
};
