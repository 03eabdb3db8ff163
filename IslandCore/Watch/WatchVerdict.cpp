#include "IslandCore/Watch/WatchVerdict.h"

#include "IslandCore/Watch/WatchRegex.h"

#include <unicode/locid.h>

namespace WatchVerdictSupport {

namespace {

const char* const kZeroCountPattern = "\\b0\\s+(failed|failures?|errors?|hata)\\b";
const char* const kFailurePattern =
    "\\b(fail(ed|ure|ures|ing)?|errors?|broken|ba[s\u015f]ar[\u0131i]s[\u0131i]z|hata)\\b|[\u2717\u2718\u274c]";
const char* const kSuccessPattern =
    "\\b(succeeded|success(ful)?|passed|done|complete(d)?|finished|ba[s\u015f]ar[\u0131i]l[\u0131i]|"
    "tamamland[\u0131i]|bitti)\\b|[\u2713\u2714\u2705]";

bool found(const icu::RegexPattern& pattern, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    return U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status);
}

}  // namespace

WatchVerdict of(std::string_view text) {
    static const icu::RegexPattern& zeroCount = WatchRegex::fixed(kZeroCountPattern);
    static const icu::RegexPattern& failure = WatchRegex::fixed(kFailurePattern);
    static const icu::RegexPattern& success = WatchRegex::fixed(kSuccessPattern);

    icu::UnicodeString lower = WatchRegex::unicode(text);
    lower.toLower(icu::Locale::getRoot());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> zeros(zeroCount.matcher(lower, status));
    const icu::UnicodeString remaining = U_SUCCESS(status) ? zeros->replaceAll(icu::UnicodeString(), status) : lower;
    const icu::UnicodeString& judged = U_SUCCESS(status) ? remaining : lower;
    if (found(failure, judged)) return WatchVerdict::failure;
    if (found(success, judged)) return WatchVerdict::success;
    return WatchVerdict::neutral;
}

std::string toString(WatchVerdict verdict) {
    switch (verdict) {
    case WatchVerdict::success: return "success";
    case WatchVerdict::failure: return "failure";
    case WatchVerdict::neutral: break;
    }
    return "neutral";
}

std::optional<WatchVerdict> fromString(std::string_view text) {
    if (text == "success") return WatchVerdict::success;
    if (text == "failure") return WatchVerdict::failure;
    if (text == "neutral") return WatchVerdict::neutral;
    return std::nullopt;
}

}  // namespace WatchVerdictSupport
