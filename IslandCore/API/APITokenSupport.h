#pragma once

// The form of local API tokens: "kor_" followed by the URL-safe Base64 of 32
// random bytes without padding, 47 characters in all. Only the SHA-256 of a
// token is ever stored; the random bytes and the hash come from the
// platform (Services/API/APITokens).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace APITokenSupport {

inline constexpr std::string_view prefix = "kor_";
inline constexpr size_t randomByteCount = 32;
inline constexpr size_t tokenLength = 47;

// The token made of these random bytes.
std::string token(const std::array<uint8_t, randomByteCount>& bytes);

// Whether a presented text can be a token at all (it starts with the prefix).
bool hasPrefix(std::string_view text);

}  // namespace APITokenSupport
