#include "nowplaying-adapter/adapter/ArtworkSupport.h"

#include <algorithm>
#include <charconv>

namespace ArtworkSupport {

uint64_t sampledHash(std::span<const uint8_t> bytes) {
    const std::size_t n = bytes.size();
    const std::size_t step = std::max<std::size_t>(n / 4096, 1);
    uint64_t h = kShortSeed;
    for (std::size_t i = 0; i < n; i += step) {
        h ^= bytes[i];
        h *= kPrime;
    }
    return h;
}

std::string identity(std::span<const uint8_t> bytes) {
    char buffer[48];
    auto [end, error] = std::to_chars(buffer, buffer + 24, bytes.size());
    *end++ = '-';
    const uint64_t h = sampledHash(bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    for (int shift = 60; shift >= 0; shift -= 4) *end++ = kHex[(h >> shift) & 0xF];
    return std::string(buffer, end);
}

std::string base64(std::span<const uint8_t> bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

}  // namespace ArtworkSupport
