#include "IslandCore/AIUsage/ClaudeActivitySupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ClaudeActivitySupport {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kInterruptedPrefix = "[Request interrupted";
constexpr double kMaxSeconds = 1e15;

const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool isTrue(const Json* value) { return value && value->is_boolean() && value->get<bool>(); }

std::optional<std::string> projectOf(const Json* cwd) {
    if (!cwd || !cwd->is_string()) return std::nullopt;
    return project(cwd->get_ref<const std::string&>());
}

// Reads `count` decimal digits at `pos`.
bool digits(std::string_view text, size_t& pos, size_t count, int64_t& out) {
    if (pos + count > text.size()) return false;
    int64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

bool expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int64_t daysInMonth(int64_t year, int64_t month) {
    static constexpr int64_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<Date> date(std::string_view text) {
    size_t pos = 0;
    int64_t year, month, day, hour, minute, second;
    if (!digits(text, pos, 4, year) || !expect(text, pos, '-') || !digits(text, pos, 2, month) ||
        !expect(text, pos, '-') || !digits(text, pos, 2, day) || !expect(text, pos, 'T') ||
        !digits(text, pos, 2, hour) || !expect(text, pos, ':') || !digits(text, pos, 2, minute) ||
        !expect(text, pos, ':') || !digits(text, pos, 2, second))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    double fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        double scale = 0.1;
        const size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            fraction += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start) return std::nullopt;
    }

    int64_t offsetSeconds = 0;
    if (pos < text.size() && text[pos] == 'Z') {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const int64_t sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int64_t offsetHours, offsetMinutes;
        if (!digits(text, pos, 2, offsetHours) || !expect(text, pos, ':') || !digits(text, pos, 2, offsetMinutes) ||
            offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;

    const int64_t seconds =
        daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return Date::fromSecondsSince1970(static_cast<double>(seconds) + fraction);
}

std::optional<std::string> project(std::string_view path) {
    if (path.empty()) return std::nullopt;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == "/") return std::string(path);
    const size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last.empty()) return std::nullopt;
    return std::string(last);
}

std::optional<ClaudeEvent> event(std::string_view line, Date now) {
    const Json json = Json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    const Json* type = member(json, "type");
    if (!type || !type->is_string()) return std::nullopt;
    if (isTrue(member(json, "isSidechain"))) return std::nullopt;

    Date at = now;
    if (const Json* timestamp = member(json, "timestamp"); timestamp && timestamp->is_string())
        if (auto parsed = date(timestamp->get_ref<const std::string&>())) at = *parsed;

    const std::string& kind = type->get_ref<const std::string&>();
    if (kind == "assistant") return ClaudeEvent{ClaudeEvent::Activity{at}};

    if (kind == "system") {
        const Json* subtype = member(json, "subtype");
        if (!subtype || !subtype->is_string() || subtype->get_ref<const std::string&>() != "turn_duration")
            return std::nullopt;
        std::optional<double> durationMs;
        if (const Json* duration = member(json, "durationMs"); duration && duration->is_number())
            durationMs = duration->get<double>();
        return ClaudeEvent{ClaudeEvent::TurnEnded{at, durationMs, projectOf(member(json, "cwd"))}};
    }

    if (kind != "user") return std::nullopt;
    if (isTrue(member(json, "isMeta"))) return std::nullopt;
    const Json* message = member(json, "message");
    if (!message || !message->is_object()) return std::nullopt;
    const Json* content = member(*message, "content");
    if (!content) return std::nullopt;

    if (content->is_string()) {
        if (content->get_ref<const std::string&>().starts_with(kInterruptedPrefix))
            return ClaudeEvent{ClaudeEvent::Interrupted{at}};
        return ClaudeEvent{ClaudeEvent::Prompt{at, projectOf(member(json, "cwd"))}};
    }
    if (!content->is_array()) return std::nullopt;
    if (!std::all_of(content->begin(), content->end(), [](const Json& part) { return part.is_object(); }))
        return std::nullopt;

    bool anyText = false;
    bool interrupted = false;
    for (const Json& part : *content) {
        const Json* partType = member(part, "type");
        if (!partType || !partType->is_string()) continue;
        const std::string& name = partType->get_ref<const std::string&>();
        if (name == "tool_result") return ClaudeEvent{ClaudeEvent::Activity{at}};
        if (name != "text") continue;
        const Json* text = member(part, "text");
        if (!text || !text->is_string()) continue;
        anyText = true;
        if (text->get_ref<const std::string&>().starts_with(kInterruptedPrefix)) interrupted = true;
    }
    if (interrupted) return ClaudeEvent{ClaudeEvent::Interrupted{at}};
    if (anyText) return ClaudeEvent{ClaudeEvent::Prompt{at, projectOf(member(json, "cwd"))}};
    return std::nullopt;
}

int64_t wholeSeconds(double seconds) {
    if (std::isnan(seconds) || seconds <= 0) return 0;
    return static_cast<int64_t>(std::trunc(std::min(seconds, kMaxSeconds)));
}

std::string formatElapsed(double seconds) {
    const int64_t s = wholeSeconds(seconds);
    char buffer[64];
    if (s <= 59)
        std::snprintf(buffer, sizeof buffer, "%lld s", static_cast<long long>(s));
    else if (s <= 3599)
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", static_cast<long long>(s / 60),
                      static_cast<long long>(s % 60));
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>((s / 60) % 60), static_cast<long long>(s % 60));
    return buffer;
}

}  // namespace ClaudeActivitySupport
