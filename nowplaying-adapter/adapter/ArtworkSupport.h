#pragma once

// Artwork identity and encoding for the "state" line.

#include <cstdint>
#include <span>
#include <string>

namespace ArtworkSupport {

inline constexpr std::size_t kMaxArtworkBytes = 8 * 1024 * 1024;

// 64-bit FNV-1a order (XOR, then multiply by 0x100000001b3) starting from
// 0x14650fb0739d0383 rather than the usual offset basis.
inline constexpr uint64_t kShortSeed = 0x14650fb0739d0383ULL;
inline constexpr uint64_t kPrime = 0x100000001b3ULL;

// fnv64ShortSeed over every step-th byte, step = max(n / 4096, 1), so no
// image costs more than 8,191 samples.
uint64_t sampledHash(std::span<const uint8_t> bytes);

// "<byte count>-<hash as 16 lower-case hex digits>", e.g. "3-e16801510db89efd" for "abc".
std::string identity(std::span<const uint8_t> bytes);

// Standard base64: "+" and "/", "=" padding, no line breaks.
std::string base64(std::span<const uint8_t> bytes);

}  // namespace ArtworkSupport
