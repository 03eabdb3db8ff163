#include "IslandCore/Watch/WatchRegex.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace WatchRegex {

icu::UnicodeString unicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

const icu::RegexPattern& fixed(const char* pattern, uint32_t flags) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    // Kept for the life of the process: callers hold it in a function-local static.
    icu::RegexPattern* compiled = icu::RegexPattern::compile(unicode(pattern), flags, error, status);
    if (U_FAILURE(status) || !compiled) {
        std::fprintf(stderr, "Watch pattern does not compile: %s\n", pattern);
        std::abort();
    }
    return *compiled;
}

bool userPatternMatches(std::string_view pattern, std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(unicode(pattern), UREGEX_CASE_INSENSITIVE, error, status));
    if (U_FAILURE(status) || !compiled) return false;
    const icu::UnicodeString subject = unicode(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) return false;
    matcher->setTimeLimit(kUserPatternTimeLimit, status);
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

}  // namespace WatchRegex
