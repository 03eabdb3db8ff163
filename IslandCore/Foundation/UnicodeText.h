#pragma once

// Unicode text operations that must not depend on the process locale.

#include <cstddef>
#include <string>
#include <string_view>

namespace UnicodeText {

// Bytes from another program (an X11 property, the clipboard, a file) as
// valid UTF-8: each ill-formed sequence (overlong, truncated, a surrogate,
// a stray byte) becomes U+FFFD; everything else, NUL included, stays.
std::string validUTF8(std::string_view bytes);

// Whether `bytes` are well-formed UTF-8: no stray or missing continuation
// bytes, overlong forms, surrogates or code points past U+10FFFF.
bool isValidUTF8(std::string_view bytes);

// Full Unicode lower-case mapping with the root locale (no Turkish or
// Lithuanian special cases). Invalid UTF-8 sequences become U+FFFD.
std::string lowercased(std::string_view utf8);

// Every space-separated word with its first character in upper case and the
// rest in lower case (root locale): "gemini cli" and "GEMINI CLI" give
// "Gemini Cli". Spaces stay as they are.
std::string capitalized(std::string_view utf8);

// Without the white space and line breaks (the White_Space property) at both ends.
std::string_view trimmingWhitespaceAndNewlines(std::string_view utf8);

// Without the spaces (general category Zs) and tabs at both ends; line breaks stay.
std::string_view trimmingWhitespace(std::string_view utf8);

// Number of code points; an invalid UTF-8 sequence counts as one each.
size_t codePointCount(std::string_view utf8);

// Number of user-perceived characters (extended grapheme clusters): a flag,
// a family emoji or a letter with its accents counts 1.
size_t characterCount(std::string_view utf8);
// The first `count` user-perceived characters (all of a shorter text).
std::string_view prefixCharacters(std::string_view utf8, size_t count);

}  // namespace UnicodeText
