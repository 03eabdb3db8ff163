#pragma once

// A stopwatch with laps. `laps` are total elapsed times at each lap, newest first.

#include "IslandCore/Foundation/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

struct Stopwatch {
    double accumulated = 0;
    std::optional<Date> startedAt;
    std::vector<double> laps;

    bool isRunning() const { return startedAt.has_value(); }
    // The time of every ended run plus the current run (never negative).
    double elapsed(Date at) const;

    // Starts a run; a running stopwatch keeps its first start.
    void start(Date now);
    // Ends the current run; nothing changes when it is stopped.
    void pause(Date now);
    // Records the elapsed time first in `laps`, running or not.
    void lap(Date now);
    void reset() { *this = Stopwatch{}; }

    // {"accumulated":…,"startedAt":…,"laps":[…]}; the instant as seconds since 2001.
    nlohmann::json toJson() const;
    // "accumulated" and "laps" are required.
    static std::optional<Stopwatch> fromJson(const nlohmann::json& json);

    friend bool operator==(const Stopwatch&, const Stopwatch&) = default;
};
