#pragma once

// UTF-8 checks and the white-space classes used to read command lines.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Utf8Support {

bool isValid(std::string_view bytes);

// Decodes the code point that starts at `offset` of valid UTF-8 and returns
// it with its length in bytes.
struct CodePoint {
    char32_t value;
    std::size_t length;
};
CodePoint decodeAt(std::string_view valid, std::size_t offset);
// The code point that ends just before `end`.
CodePoint decodeBefore(std::string_view valid, std::size_t end);

// Tab and the Unicode space separators (general category Zs).
bool isSpace(char32_t c);
// Line feed, vertical tab, form feed, carriage return, next line and the
// line and paragraph separators.
bool isNewline(char32_t c);

}  // namespace Utf8Support
