#include "IslandCore/Timers/PomodoroPlan.h"

#include "IslandCore/Foundation/JsonReadSupport.h"

#include <nlohmann/json.hpp>

nlohmann::json PomodoroPlan::toJson() const {
    return nlohmann::json{
        {"work", work}, {"shortBreak", shortBreak}, {"longBreak", longBreak}, {"sessionsPerSet", sessionsPerSet}};
}

std::optional<PomodoroPlan> PomodoroPlan::fromJson(const nlohmann::json& json) {
    using namespace JsonReadSupport;
    const auto* w = member(json, "work");
    const auto* s = member(json, "shortBreak");
    const auto* l = member(json, "longBreak");
    const auto* n = member(json, "sessionsPerSet");
    if (!w || !s || !l || !n) return std::nullopt;
    auto work = real(*w);
    auto shortBreak = real(*s);
    auto longBreak = real(*l);
    auto sessions = integer(*n);
    if (!work || !shortBreak || !longBreak || !sessions) return std::nullopt;
    return PomodoroPlan{*work, *shortBreak, *longBreak, *sessions};
}

double PomodoroPlan::duration(PomodoroPhase phase) const {
    switch (phase) {
    case PomodoroPhase::work: return work;
    case PomodoroPhase::shortBreak: return shortBreak;
    case PomodoroPhase::longBreak: return longBreak;
    }
    return work;
}

PomodoroPhase PomodoroPlan::next(PomodoroPhase phase, std::int64_t completedWork) const {
    if (phase != PomodoroPhase::work) return PomodoroPhase::work;
    const std::int64_t perSet = sessionsPerSet > 1 ? sessionsPerSet : 1;
    return completedWork > 0 && completedWork % perSet == 0 ? PomodoroPhase::longBreak : PomodoroPhase::shortBreak;
}
