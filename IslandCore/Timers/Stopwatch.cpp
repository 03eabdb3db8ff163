#include "IslandCore/Timers/Stopwatch.h"

#include "IslandCore/Foundation/JsonReadSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>

double Stopwatch::elapsed(Date at) const {
    return accumulated + (startedAt ? std::max(0.0, at.secondsSince(*startedAt)) : 0.0);
}

void Stopwatch::start(Date now) {
    if (!startedAt) startedAt = now;
}

void Stopwatch::pause(Date now) {
    accumulated = elapsed(now);
    startedAt.reset();
}

void Stopwatch::lap(Date now) { laps.insert(laps.begin(), elapsed(now)); }

nlohmann::json Stopwatch::toJson() const {
    nlohmann::json json{{"accumulated", accumulated}, {"laps", nlohmann::json::array()}};
    if (startedAt) json["startedAt"] = startedAt->referenceSeconds();
    for (double mark : laps) json["laps"].push_back(mark);
    return json;
}

std::optional<Stopwatch> Stopwatch::fromJson(const nlohmann::json& json) {
    using namespace JsonReadSupport;
    const auto* accumulatedMember = member(json, "accumulated");
    const auto* lapsMember = member(json, "laps");
    if (!accumulatedMember || !lapsMember || !lapsMember->is_array()) return std::nullopt;
    auto accumulatedValue = real(*accumulatedMember);
    if (!accumulatedValue) return std::nullopt;
    Stopwatch stopwatch;
    stopwatch.accumulated = *accumulatedValue;
    for (const auto& mark : *lapsMember) {
        auto seconds = real(mark);
        if (!seconds) return std::nullopt;
        stopwatch.laps.push_back(*seconds);
    }
    if (const auto* started = member(json, "startedAt")) {
        auto seconds = real(*started);
        if (!seconds) return std::nullopt;
        stopwatch.startedAt = Date::fromReferenceSeconds(*seconds);
    }
    return stopwatch;
}
