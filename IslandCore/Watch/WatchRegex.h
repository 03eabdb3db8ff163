#pragma once

// The compiled patterns of the watch text rules, and matching of user
// patterns with a bounded amount of work.

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <string_view>

namespace WatchRegex {

icu::UnicodeString unicode(std::string_view utf8);
std::string utf8(const icu::UnicodeString& text);

// A fixed pattern of ours, compiled once; stops the process if it does not
// compile (a programming error).
const icu::RegexPattern& fixed(const char* pattern, uint32_t flags = 0);

// Whether `pattern` (ICU syntax, case-insensitive) matches somewhere in
// `text`. A pattern that does not compile, or a search that runs out of its
// work limit, is no match.
bool userPatternMatches(std::string_view pattern, std::string_view text);

// The work limit of a user pattern, in ICU match steps (each is roughly a
// millisecond).
inline constexpr int32_t kUserPatternTimeLimit = 200;

}  // namespace WatchRegex
