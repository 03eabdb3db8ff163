#pragma once

// The pomodoro durations: three phase lengths in seconds and the number of
// work phases per set (the set ends with a long break).

#include "IslandCore/Timers/PomodoroPhase.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

struct PomodoroPlan {
    double work = 1500;
    double shortBreak = 300;
    double longBreak = 900;
    std::int64_t sessionsPerSet = 4;

    // The length of a phase, in seconds.
    double duration(PomodoroPhase phase) const;
    // The phase after `phase`, with `completedWork` work phases finished so
    // far (the one that just ended included): a break after work, a long one
    // when the count is a positive multiple of the set size (at least 1);
    // work after either break.
    PomodoroPhase next(PomodoroPhase phase, std::int64_t completedWork) const;

    // {"work":..,"shortBreak":..,"longBreak":..,"sessionsPerSet":..}
    nlohmann::json toJson() const;
    // All four members are required; other members are ignored.
    static std::optional<PomodoroPlan> fromJson(const nlohmann::json& json);

    friend bool operator==(const PomodoroPlan&, const PomodoroPlan&) = default;
};
