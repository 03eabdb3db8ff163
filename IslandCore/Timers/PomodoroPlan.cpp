#include "IslandCore/Timers/PomodoroPlan.h"

#include "IslandCore/Foundation/JsonReadSupport.h"

#include <nlohmann/json.hpp>

nlohmann::json PomodoroPlan::toJson() const {
    return nlohmann::json{{"work", work}, {"shortBreak", shortBreak}, {"longBreak", longBreak}, {"sessionsPerSet", sessionsPerSet}};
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
