#pragma once

// Making, hashing and looking up local API tokens ("kor_" + 43 URL-safe
// Base64 characters of 32 random bytes). Only the hash is ever stored.

#include "IslandCore/API/APIClient.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace APITokens {

// Fills the bytes from a secure source; false when it failed.
using RandomSource = std::function<bool(std::span<uint8_t>)>;

// OpenSSL's secure source.
RandomSource systemRandom();

// A new token; none when the source failed (a token is never made of bytes
// it did not fill).
std::optional<std::string> make(const RandomSource& random);

// SHA-256 of the whole token as 64 lower-case hex digits.
std::string hash(std::string_view token);

// The first client whose tokenHash is the token's hash. A token without
// the prefix matches nobody and is not hashed.
const APIClient* client(const std::optional<std::string>& token, const std::vector<APIClient>& clients);

}  // namespace APITokens
