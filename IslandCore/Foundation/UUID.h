#pragma once

// A 128-bit universally unique identifier. Its text form is the canonical
// 36 characters: hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by
// hyphens, written upper-case and read in either case. New random ids come
// from Platform/RandomUUID.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct UUID {
    std::array<std::uint8_t, 16> bytes{};

    // Exactly the canonical form, digits in either case.
    static std::optional<UUID> parse(std::string_view text);
    // Upper-case canonical form.
    std::string toString() const;

    friend constexpr auto operator<=>(const UUID&, const UUID&) = default;
};

template <>
struct std::hash<UUID> {
    std::size_t operator()(const UUID& id) const noexcept {
        std::size_t h = 1469598103934665603ULL;
        for (auto b : id.bytes) h = (h ^ b) * 1099511628211ULL;
        return h;
    }
};
