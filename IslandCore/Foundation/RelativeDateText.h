#pragma once

// A moment described relative to now in the words of a language: "in 3
// hours", "tomorrow", "5 minutes ago", "now". Wide units; where the language
// has a word for the distance (yesterday, tomorrow, next week) it is used.
// The unit is the largest one the distance fills at least once (years,
// months of 30 days, weeks, days, hours, minutes, seconds), counted in whole
// units toward zero.

#include "IslandCore/Foundation/Date.h"

#include <string>
#include <string_view>

namespace RelativeDateText {

// `localeName` is an ICU or BCP 47 name ("en_US", "de-DE"): a session's
// locale name goes through LocaleID::forICU first, since ICU counts "C" as a
// language without plural forms ("1 minutes ago").
std::string named(Date target, Date now, std::string_view localeName);

}  // namespace RelativeDateText
