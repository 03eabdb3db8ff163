#pragma once

// The ICU locale for the locale name a session gives ("de_DE", "de_DE.UTF-8",
// "C", "POSIX"): the one conversion every view makes before it asks ICU for
// words, plurals, dates or numbers.
//
// ICU knows no "C" or "POSIX" language: it would take its words from its
// default locale but its plural rules from the root, which has only one form
// ("1 minutes ago"). Those names, an empty one and any whose language ICU has
// no data for become English with a 24-hour clock, as the C locale writes
// times.

#include <string>
#include <string_view>

namespace LocaleID {

// English with a 24-hour clock: what the C and POSIX locales read as.
inline constexpr const char* kPlainEnglish = "en_US@hours=h23";

// The ICU locale id for a POSIX or BCP 47 locale name; the encoding
// (".UTF-8") and modifier ("@euro") of a POSIX name are dropped.
std::string forICU(std::string_view name);

}  // namespace LocaleID
