#include "IslandCore/Profiles/ProfileCondition.h"

#include "IslandCore/Foundation/CountText.h"
#include "IslandCore/Profiles/ProfileJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace {

using json = nlohmann::json;

// In the order of the variant's alternatives.
constexpr std::array<std::string_view, 11> kKindNames{
    "appFrontmost",      "categoryFrontmost", "timeRange",      "calendarEventInProgress",
    "calendarEventSoon", "micInUse",          "cameraInUse",    "videoPlaying",
    "musicPlaying",      "onPower",           "externalDisplay"};

bool inRange(const ProfileCondition::TimeRange& range, const ContextSnapshot& snapshot, const Calendar& calendar) {
    const Calendar::TimeOfDay time = calendar.timeOfDay(snapshot.now);
    if (!range.weekdays.empty() &&
        std::find(range.weekdays.begin(), range.weekdays.end(), time.weekday) == range.weekdays.end())
        return false;
    const int64_t m = time.hour * 60 + time.minute;
    if (range.endMinute < range.startMinute) return m >= range.startMinute || m < range.endMinute;
    return range.startMinute <= m && m < range.endMinute;
}

// Division and remainder of the stored minute as printed ("%02lld").
std::string twoDigits(long long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld", value);
    return buffer;
}

}  // namespace

bool ProfileCondition::matches(const ContextSnapshot& snapshot, const Calendar& calendar) const {
    struct Visitor {
        const ContextSnapshot& s;
        const Calendar& calendar;
        bool operator()(const AppFrontmost& c) const {
            return s.frontmostBundleID &&
                   std::find(c.bundleIDs.begin(), c.bundleIDs.end(), *s.frontmostBundleID) != c.bundleIDs.end();
        }
        bool operator()(const CategoryFrontmost& c) const { return s.frontmostCategory() == c.category; }
        bool operator()(const TimeRange& c) const { return inRange(c, s, calendar); }
        bool operator()(CalendarEventInProgress) const { return s.calendarEventInProgress; }
        bool operator()(CalendarEventSoon) const { return s.calendarEventSoon; }
        bool operator()(MicInUse) const { return s.micInUse; }
        bool operator()(CameraInUse) const { return s.cameraInUse; }
        bool operator()(VideoPlaying) const { return s.videoPlaying; }
        bool operator()(MusicPlaying) const { return s.audioPlaying; }
        bool operator()(OnPower c) const { return s.onAC == c.value; }
        bool operator()(ExternalDisplay c) const { return s.externalDisplay == c.value; }
    };
    return std::visit(Visitor{snapshot, calendar}, value);
}

std::string ProfileCondition::summary() const {
    struct Visitor {
        std::string operator()(const AppFrontmost& c) const {
            if (c.bundleIDs.size() == 1) return c.bundleIDs.front() + " frontmost";
            return "one of " + std::to_string(c.bundleIDs.size()) + " apps frontmost";
        }
        std::string operator()(const CategoryFrontmost& c) const {
            return std::string(appCategoryMember(c.category)) + " frontmost";
        }
        std::string operator()(const TimeRange& c) const {
            std::string text = twoDigits(c.startMinute / 60) + ":" + twoDigits(c.startMinute % 60) + "\u2013" +
                               twoDigits(c.endMinute / 60) + ":" + twoDigits(c.endMinute % 60);
            if (!c.weekdays.empty())
                text += CountText::filled(" on %d day", " on %d days", static_cast<std::int64_t>(c.weekdays.size()));
            return text;
        }
        std::string operator()(CalendarEventInProgress) const { return "a calendar event is on"; }
        std::string operator()(CalendarEventSoon) const { return "a calendar event starts soon"; }
        std::string operator()(MicInUse) const { return "microphone in use"; }
        std::string operator()(CameraInUse) const { return "camera in use"; }
        std::string operator()(VideoPlaying) const { return "video playing"; }
        std::string operator()(MusicPlaying) const { return "music playing"; }
        std::string operator()(OnPower c) const { return c.value ? "on power" : "on battery"; }
        std::string operator()(ExternalDisplay c) const {
            return c.value ? "external display connected" : "no external display";
        }
    };
    return std::visit(Visitor{}, value);
}

bool ProfileCondition::dependsOnTime() const {
    return std::holds_alternative<TimeRange>(value) || std::holds_alternative<CalendarEventInProgress>(value) ||
           std::holds_alternative<CalendarEventSoon>(value);
}

json ProfileCondition::toJson() const {
    json payload = json::object();
    if (const auto* c = std::get_if<AppFrontmost>(&value)) payload["_0"] = c->bundleIDs;
    if (const auto* c = std::get_if<CategoryFrontmost>(&value))
        payload["_0"] = std::string(kAppCategoryNames.toString(c->category));
    if (const auto* c = std::get_if<TimeRange>(&value)) {
        payload["startMinute"] = c->startMinute;
        payload["endMinute"] = c->endMinute;
        payload["weekdays"] = c->weekdays;
    }
    if (const auto* c = std::get_if<OnPower>(&value)) payload["_0"] = c->value;
    if (const auto* c = std::get_if<ExternalDisplay>(&value)) payload["_0"] = c->value;
    return json{{std::string(kKindNames[value.index()]), std::move(payload)}};
}

ProfileCondition ProfileCondition::fromJson(const json& object) {
    if (!object.is_object()) throw ProfileDecodingError("Expected a condition object.");
    size_t found = kKindNames.size();
    for (size_t i = 0; i < kKindNames.size(); ++i) {
        if (!object.contains(kKindNames[i])) continue;
        if (found != kKindNames.size()) throw ProfileDecodingError("Invalid number of keys found, expected one.");
        found = i;
    }
    if (found == kKindNames.size()) throw ProfileDecodingError("Invalid number of keys found, expected one.");
    const json& payload = object.at(std::string(kKindNames[found]));
    if (!payload.is_object())
        throw ProfileDecodingError("Expected an object under \"" + std::string(kKindNames[found]) + "\".");
    switch (found) {
    case 0: {
        const json& list = ProfileJson::required(payload, "_0");
        return {AppFrontmost{ProfileJson::strings(list, "_0")}};
    }
    case 1: {
        const json& raw = ProfileJson::required(payload, "_0");
        const std::optional<AppCategory> category =
            raw.is_string() ? kAppCategoryNames.fromString(raw.get<std::string>()) : std::nullopt;
        if (!category) throw ProfileDecodingError("Unknown application category.");
        return {CategoryFrontmost{*category}};
    }
    case 2: {
        TimeRange c;
        c.startMinute = ProfileJson::integer(ProfileJson::required(payload, "startMinute"), "startMinute");
        c.endMinute = ProfileJson::integer(ProfileJson::required(payload, "endMinute"), "endMinute");
        const json& days = ProfileJson::required(payload, "weekdays");
        if (!days.is_array()) throw ProfileDecodingError("Expected a list of weekdays.");
        for (const json& day : days) {
            c.weekdays.push_back(ProfileJson::integer(day, "weekdays"));
        }
        return {c};
    }
    case 3: return {CalendarEventInProgress{}};
    case 4: return {CalendarEventSoon{}};
    case 5: return {MicInUse{}};
    case 6: return {CameraInUse{}};
    case 7: return {VideoPlaying{}};
    case 8: return {MusicPlaying{}};
    case 9: return {OnPower{ProfileJson::boolean(ProfileJson::required(payload, "_0"), "_0")}};
    default: return {ExternalDisplay{ProfileJson::boolean(ProfileJson::required(payload, "_0"), "_0")}};
    }
}
