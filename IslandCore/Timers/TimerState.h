#pragma once

// The one timer record of the application: the plain countdown, the
// stopwatch and the pomodoro cycle, and which of them the timer section
// shows. Stored under "TimerState" as JSON with instants in seconds since 2001.

#include "IslandCore/Foundation/EnumNames.h"
#include "IslandCore/Timers/Countdown.h"
#include "IslandCore/Timers/PomodoroPhase.h"
#include "IslandCore/Timers/Stopwatch.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

enum class TimerMode { timer, stopwatch, pomodoro };

inline constexpr EnumNames<TimerMode, 3> kTimerModeNames{{{
    {TimerMode::timer, "timer"},
    {TimerMode::stopwatch, "stopwatch"},
    {TimerMode::pomodoro, "pomodoro"},
}}};

struct TimerState {
    TimerMode mode = TimerMode::timer;
    Countdown countdown{300};
    Stopwatch stopwatch;
    Countdown pomodoro{1500};
    PomodoroPhase pomodoroPhase = PomodoroPhase::work;
    std::int64_t pomodoroCompletedWork = 0;

    nlohmann::json toJson() const;
    // All six keys are required; an unknown mode or phase fails the whole record.
    static std::optional<TimerState> fromJson(const nlohmann::json& json);

    friend bool operator==(const TimerState&, const TimerState&) = default;
};
