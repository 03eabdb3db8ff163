#include "IslandCore/Music/WatchTimeLog.h"

#include "IslandCore/Foundation/JsonReadSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string WatchTimeLog::dayKey(Date date, const Calendar& calendar) {
    const Calendar::Day day = calendar.day(date);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", day.year, day.month, day.day);
    return buffer;
}

void WatchTimeLog::add(Date from, Date to, double maxChunk, const Calendar& calendar) {
    const double delta = std::min(to.secondsSince(from), maxChunk);
    if (!(delta > 0)) return;
    days[dayKey(to, calendar)] += delta;
}

double WatchTimeLog::seconds(Date date, const Calendar& calendar) const {
    auto it = days.find(dayKey(date, calendar));
    return it == days.end() ? 0 : it->second;
}

void WatchTimeLog::prune(int64_t keep) {
    // The map is in string order: the oldest keys come first.
    while (static_cast<int64_t>(days.size()) > std::max<int64_t>(keep, 0)) days.erase(days.begin());
}

nlohmann::json WatchTimeLog::toJson() const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, seconds] : days) out[key] = seconds;
    return {{"days", std::move(out)}};
}

std::optional<WatchTimeLog> WatchTimeLog::fromJson(const nlohmann::json& json) {
    const nlohmann::json* days = JsonReadSupport::member(json, "days");
    if (!days || !days->is_object()) return std::nullopt;
    WatchTimeLog log;
    for (const auto& [key, value] : days->items()) {
        auto seconds = JsonReadSupport::real(value);
        if (!seconds || !std::isfinite(*seconds)) return std::nullopt;
        log.days[key] = *seconds;
    }
    return log;
}
