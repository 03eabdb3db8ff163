#pragma once

// UTF-8 text helpers shared by the readers and the store.

#include <string>
#include <string_view>

namespace tallyloom::Utf8 {

// Decodes one code point at `pos`: its byte length, or 0 when the bytes
// there do not start a valid UTF-8 sequence.
size_t decode(std::string_view text, size_t pos, char32_t& out);
void encode(char32_t cp, std::string& out);

// The text with every maximal invalid sequence replaced by U+FFFD.
std::string lossy(std::string_view bytes);

// Unicode lower case; invalid bytes are kept as they are.
std::string lowercase(std::string_view text);

// The text without leading and trailing Unicode white space.
std::string_view trim(std::string_view text);

}  // namespace tallyloom::Utf8
