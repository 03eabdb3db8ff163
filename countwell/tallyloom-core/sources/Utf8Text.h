#pragma once

// UTF-8 checks and white-space trimming for texts that come from the
// environment, the command line, standard input and file names.

#include <string>
#include <string_view>

namespace tallyloom {

namespace Utf8Text {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD.
std::string to_valid(std::string_view bytes);

// Unicode White_Space property.
bool is_white_space(char32_t cp);

// The text without leading and trailing Unicode white space. The input must
// be valid UTF-8; an ill-formed tail is left as it is.
std::string_view trim(std::string_view text);

// True when the text is empty or holds only Unicode white space.
bool is_blank(std::string_view text);

// Lower case by the Unicode simple case mappings (valid UTF-8 in and out;
// ill-formed input is first repaired with to_valid).
std::string to_lower(std::string_view text);

}  // namespace Utf8Text

}  // namespace tallyloom
