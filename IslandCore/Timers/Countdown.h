#pragma once

// A countdown: idle (neither end nor remainder), running (an end instant) or
// paused (the seconds that were left). Pure value: every operation that
// depends on time takes it as an argument.

#include "IslandCore/Foundation/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

struct Countdown {
    double duration = 0;
    std::optional<Date> endsAt;
    std::optional<double> pausedRemaining;

    Countdown() = default;
    // A duration of 0 or less (or not a number) gives 0.
    explicit Countdown(double seconds);

    bool isRunning() const { return endsAt.has_value(); }
    bool isPaused() const { return pausedRemaining.has_value(); }
    bool isIdle() const { return !endsAt && !pausedRemaining; }

    // Running: what is left until the end, never negative; paused: the
    // remainder; idle: the full duration.
    double remaining(Date at) const;
    bool isFinished(Date at) const { return endsAt && *endsAt <= at; }
    // 1 − remaining / duration, within 0…1; 1 when the duration is 0 or less.
    double progress(Date at) const;

    // Runs from `now` for the paused remainder, else the full duration.
    void start(Date now);
    // Keeps what is left; nothing happens when it is not running.
    void pause(Date now);
    // Idle again, same duration.
    void reset();
    // Lengthens the duration and moves the end or the remainder with it.
    void extend(double seconds);

    // {"duration":…,"endsAt":…,"pausedRemaining":…}; instants as seconds since 2001.
    nlohmann::json toJson() const;
    // "duration" is required (and not clamped); the other two may be missing.
    static std::optional<Countdown> fromJson(const nlohmann::json& json);

    friend bool operator==(const Countdown&, const Countdown&) = default;
};
