#pragma once

// Cryptographic primitives from OpenSSL: random bytes from its secure
// source, and SHA-256.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Crypto {

// Fills `bytes` from the cryptographically secure source; false (and the
// bytes must not be used) when the source failed.
bool randomBytes(std::span<uint8_t> bytes);

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace Crypto
