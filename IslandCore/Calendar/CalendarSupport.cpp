#include "IslandCore/Calendar/CalendarSupport.h"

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
    "zoom\\.us/(?:j|my|w)/" KORVID_LINK_CHARS "+"
    "|meet\\.google\\.com/[a-z]{3}-[a-z]{4}-[a-z]{3}" KORVID_LINK_CHARS "*"
    "|teams\\.microsoft\\.com/l/meetup-join/" KORVID_LINK_CHARS "+"
    "|teams\\.live\\.com/meet/" KORVID_LINK_CHARS "+"
    "|[\\w-]+\\.webex\\.com/" KORVID_LINK_CHARS "+"
    "|facetime\\.apple\\.com/join" KORVID_LINK_CHARS "+"
    "|whereby\\.com/" KORVID_LINK_CHARS "+"
    "|app\\.slack\\.com/huddle/" KORVID_LINK_CHARS "+"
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
