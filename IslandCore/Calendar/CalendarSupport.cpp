#include "IslandCore/Calendar/CalendarSupport.h"

#include "IslandCore/Foundation/MomentText.h"

#include <unicode/dtfmtsym.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

namespace CalendarSupport {

namespace {

// Characters a link runs over: anything but white space, angle brackets and quotes.
#define KORVID_LINK_CHARS "[^\\s<>\"']"

constexpr const char* kMeetingPattern =
    "https?://(?:[\\w-]+\\.)*(?:"
    "zoom\\.us/(?:j|my|w)/" KORVID_LINK_CHARS
    "+"
    "|meet\\.google\\.com/[a-z]{3}-[a-z]{4}-[a-z]{3}" KORVID_LINK_CHARS
    "*"
    "|teams\\.microsoft\\.com/l/meetup-join/" KORVID_LINK_CHARS
    "+"
    "|teams\\.live\\.com/meet/" KORVID_LINK_CHARS
    "+"
    "|[\\w-]+\\.webex\\.com/" KORVID_LINK_CHARS
    "+"
    "|facetime\\.apple\\.com/join" KORVID_LINK_CHARS
    "+"
    "|whereby\\.com/" KORVID_LINK_CHARS
    "+"
    "|app\\.slack\\.com/huddle/" KORVID_LINK_CHARS
    "+"
    ")";

#undef KORVID_LINK_CHARS

// Compiled once per process.
const icu::RegexPattern* meetingPattern() {
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(kMeetingPattern), UREGEX_CASE_INSENSITIVE, parseError, status));
        return U_SUCCESS(status) ? std::move(compiled) : nullptr;
    }();
    return pattern.get();
}

std::optional<URL> firstLink(const std::string& text) {
    const icu::RegexPattern* pattern = meetingPattern();
    if (!pattern) return std::nullopt;
    const icu::UnicodeString subject = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(subject, status));
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status)) return std::nullopt;
    const icu::UnicodeString match = matcher->group(status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string link;
    match.toUTF8String(link);
    constexpr std::string_view trimmed = ").,;>";
    const auto first = link.find_first_not_of(trimmed);
    if (first == std::string::npos) return std::nullopt;
    link = link.substr(first, link.find_last_not_of(trimmed) - first + 1);
    return URL::parse(link);
}

}  // namespace

std::string relative(Date until, Date now) {
    const double seconds = until.secondsSince(now);
    // Minutes rounded up; anything beyond a few thousand years is clamped
    // before it becomes a whole number.
    const double minutes = std::isfinite(seconds) ? std::clamp(std::ceil(seconds / 60), -1e12, 1e12) : 0;
    if (minutes < 1) return "now";
    const auto m = static_cast<int64_t>(minutes);
    if (m <= 59) return "in " + std::to_string(m) + " min";
    const int64_t hours = m / 60, rest = m % 60;
    if (rest == 0) return "in " + std::to_string(hours) + " h";
    return "in " + std::to_string(hours) + " h " + std::to_string(rest) + " min";
}

std::vector<AgendaEvent> upcoming(const std::vector<AgendaEvent>& events, Date now) {
    std::vector<AgendaEvent> result;
    for (const AgendaEvent& event : events)
        if (!event.isAllDay && event.end > now) result.push_back(event);
    std::stable_sort(result.begin(), result.end(),
                     [](const AgendaEvent& a, const AgendaEvent& b) { return a.start < b.start; });
    return result;
}

std::optional<URL> meetingLink(const AgendaEvent& event) {
    std::vector<const std::string*> candidates;
    if (event.url) candidates.push_back(&event.url->absoluteString());
    if (event.location) candidates.push_back(&*event.location);
    if (event.notes) candidates.push_back(&*event.notes);
    for (const std::string* text : candidates)
        if (auto link = firstLink(*text)) return link;
    return std::nullopt;
}

}  // namespace CalendarSupport

namespace CalendarSupport {

std::optional<AgendaEvent> imminent(const std::vector<AgendaEvent>& events, Date now, double lead) {
    for (AgendaEvent& event : upcoming(events, now)) {
        const double d = event.start.secondsSince(now);
        if (d > -120 && d <= lead) return std::move(event);
    }
    return std::nullopt;
}

std::vector<Date> monthGrid(Date date, const Calendar& calendar) {
    const auto first = calendar.startOfMonth(date);
    if (!first) return {};
    const int weekday = calendar.weekday(*first);
    if (weekday == 0) return {};
    const auto start = calendar.addingDays(*first, -((weekday - calendar.firstWeekday() + 7) % 7));
    if (!start) return {};
    std::vector<Date> grid;
    grid.reserve(42);
    for (int i = 0; i < 42; ++i)
        if (const auto day = calendar.addingDays(*start, i)) grid.push_back(*day);
    return grid;
}

std::vector<AgendaEvent> events(const std::vector<AgendaEvent>& events, Date day, const Calendar& calendar) {
    const auto start = calendar.startOfDay(day);
    if (!start) return {};
    const auto end = calendar.addingDays(*start, 1);
    if (!end) return {};
    std::vector<AgendaEvent> result;
    for (const AgendaEvent& event : events)
        if (event.start < *end && event.end > *start) result.push_back(event);
    return result;
}

std::vector<std::string> rotatedWeekdays(const std::vector<std::string>& sundayFirst, int firstWeekday) {
    if (sundayFirst.empty()) return {};
    const size_t from = static_cast<size_t>(std::clamp(firstWeekday, 1, 7) - 1) % sundayFirst.size();
    std::vector<std::string> result(sundayFirst.begin() + static_cast<std::ptrdiff_t>(from), sundayFirst.end());
    result.insert(result.end(), sundayFirst.begin(), sundayFirst.begin() + static_cast<std::ptrdiff_t>(from));
    return result;
}

std::vector<std::string> veryShortWeekdaySymbols(std::string_view localeID) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(std::string(localeID).c_str());
    icu::DateFormatSymbols symbols(locale, status);
    std::vector<std::string> result;
    if (U_FAILURE(status)) return {"S", "M", "T", "W", "T", "F", "S"};
    int32_t count = 0;
    const icu::UnicodeString* days =
        symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::NARROW);
    // ICU's list has an empty entry before Sunday.
    for (int32_t i = 1; i < count && i <= 7; ++i) {
        std::string text;
        days[i].toUTF8String(text);
        result.push_back(std::move(text));
    }
    if (result.size() != 7) return {"S", "M", "T", "W", "T", "F", "S"};
    return result;
}

std::string format(Date date, std::string_view skeleton, const Calendar& calendar, std::string_view localeID) {
    return MomentText::format(date, skeleton, calendar, localeID);
}

std::string timeText(const AgendaEvent& event, Date now, const TimeWords& words,
                     const std::function<std::string(Date)>& time) {
    if (event.isAllDay) return words.allDay;
    std::string text = time(event.start) + " \u2013 " + time(event.end);
    const double until = event.start.secondsSince(now);
    std::optional<std::string> detail;
    if (event.isOngoing(now))
        detail = words.now;
    else if (until > 0 && until < 21600)
        detail = relative(event.start, now);
    else if (event.location)
        detail = *event.location;
    if (detail) text += " \u00b7 " + *detail;
    return text;
}

}  // namespace CalendarSupport
