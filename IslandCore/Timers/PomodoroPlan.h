#pragma once

// The pomodoro durations: three phase lengths in seconds and the number of
// work phases per set (the set ends with a long break).

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

struct PomodoroPlan {
    double work = 1500;
    double shortBreak = 300;
    double longBreak = 900;
    std::int64_t sessionsPerSet = 4;

    // {"work":..,"shortBreak":..,"longBreak":..,"sessionsPerSet":..}
    nlohmann::json toJson() const;
    // All four members are required; other members are ignored.
    static std::optional<PomodoroPlan> fromJson(const nlohmann::json& json);

    friend bool operator==(const PomodoroPlan&, const PomodoroPlan&) = default;
};
