#pragma once

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Base64 {

std::string encode(const std::vector<std::uint8_t>& data);
// No value for a length that is not a multiple of 4, a character outside the
// alphabet, or padding anywhere but at the end.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace Base64
