#pragma once

// Text checks the Codex reader needs on names and log values.

#include <string_view>

namespace tallyloom::CodexText {

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// The text without leading and trailing Unicode white space (UTF-8 input;
// bytes that do not decode are never trimmed).
std::string_view trim(std::string_view text);

} // namespace tallyloom::CodexText
