#include "IslandCore/Timers/Countdown.h"

#include "IslandCore/Foundation/JsonReadSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>

Countdown::Countdown(double seconds) : duration(seconds > 0 ? seconds : 0) {}

double Countdown::remaining(Date at) const {
    if (endsAt) return std::max(0.0, endsAt->secondsSince(at));
    if (pausedRemaining) return *pausedRemaining;
    return duration;
}

double Countdown::progress(Date at) const {
    if (!(duration > 0)) return 1;
    return std::clamp(1 - remaining(at) / duration, 0.0, 1.0);
}

void Countdown::start(Date now) {
    endsAt = now.adding(pausedRemaining ? *pausedRemaining : duration);
    pausedRemaining.reset();
}

void Countdown::pause(Date now) {
    if (!isRunning()) return;
    pausedRemaining = remaining(now);
    endsAt.reset();
}

void Countdown::reset() {
    endsAt.reset();
    pausedRemaining.reset();
}

void Countdown::extend(double seconds) {
    duration += seconds;
    if (endsAt) endsAt = endsAt->adding(seconds);
    if (pausedRemaining) *pausedRemaining += seconds;
}

nlohmann::json Countdown::toJson() const {
    nlohmann::json json{{"duration", duration}};
    if (endsAt) json["endsAt"] = endsAt->referenceSeconds();
    if (pausedRemaining) json["pausedRemaining"] = *pausedRemaining;
    return json;
}

std::optional<Countdown> Countdown::fromJson(const nlohmann::json& json) {
    using namespace JsonReadSupport;
    const auto* durationMember = member(json, "duration");
    if (!durationMember) return std::nullopt;
    auto durationValue = real(*durationMember);
    if (!durationValue) return std::nullopt;
    Countdown countdown;
    countdown.duration = *durationValue;
    if (const auto* ends = member(json, "endsAt")) {
        auto seconds = real(*ends);
        if (!seconds) return std::nullopt;
        countdown.endsAt = Date::fromReferenceSeconds(*seconds);
    }
    if (const auto* paused = member(json, "pausedRemaining")) {
        auto seconds = real(*paused);
        if (!seconds) return std::nullopt;
        countdown.pausedRemaining = *seconds;
    }
    return countdown;
}
