#pragma once

// The phases of a pomodoro cycle, stored by name.

#include "IslandCore/Foundation/EnumNames.h"

enum class PomodoroPhase { work, shortBreak, longBreak };

inline constexpr EnumNames<PomodoroPhase, 3> kPomodoroPhaseNames{{{
    {PomodoroPhase::work, "work"},
    {PomodoroPhase::shortBreak, "shortBreak"},
    {PomodoroPhase::longBreak, "longBreak"},
}}};
