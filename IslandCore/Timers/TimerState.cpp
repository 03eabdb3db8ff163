#include "IslandCore/Timers/TimerState.h"

#include "IslandCore/Foundation/JsonReadSupport.h"

#include <nlohmann/json.hpp>

nlohmann::json TimerState::toJson() const {
    return nlohmann::json{{"mode", kTimerModeNames.toString(mode)},
                          {"countdown", countdown.toJson()},
                          {"stopwatch", stopwatch.toJson()},
                          {"pomodoro", pomodoro.toJson()},
                          {"pomodoroPhase", kPomodoroPhaseNames.toString(pomodoroPhase)},
                          {"pomodoroCompletedWork", pomodoroCompletedWork}};
}

std::optional<TimerState> TimerState::fromJson(const nlohmann::json& json) {
    using namespace JsonReadSupport;
    const auto* modeMember = member(json, "mode");
    const auto* countdownMember = member(json, "countdown");
    const auto* stopwatchMember = member(json, "stopwatch");
    const auto* pomodoroMember = member(json, "pomodoro");
    const auto* phaseMember = member(json, "pomodoroPhase");
    const auto* countMember = member(json, "pomodoroCompletedWork");
    if (!modeMember || !countdownMember || !stopwatchMember || !pomodoroMember || !phaseMember || !countMember)
        return std::nullopt;
    const auto modeName = string(*modeMember);
    const auto phaseName = string(*phaseMember);
    if (!modeName || !phaseName) return std::nullopt;
    const auto modeValue = kTimerModeNames.fromString(*modeName);
    const auto phaseValue = kPomodoroPhaseNames.fromString(*phaseName);
    auto countdownValue = Countdown::fromJson(*countdownMember);
    auto stopwatchValue = Stopwatch::fromJson(*stopwatchMember);
    auto pomodoroValue = Countdown::fromJson(*pomodoroMember);
    const auto count = integer(*countMember);
    if (!modeValue || !phaseValue || !countdownValue || !stopwatchValue || !pomodoroValue || !count)
        return std::nullopt;
    return TimerState{
        *modeValue, std::move(*countdownValue), std::move(*stopwatchValue), std::move(*pomodoroValue), *phaseValue,
        *count};
}
