#pragma once

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Base64 {

std::string encode(std::span<const std::uint8_t> data);

// None for text that is not padded Base64 of that alphabet (any other
// character, a length that is not a multiple of 4, padding inside).
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace Base64
