#pragma once

// Enumerations stored by name: one table of (case, raw string) pairs gives
// both directions, so the stored names and the declared order cannot drift.
//
//   enum class Side { left, right };
//   inline constexpr EnumNames<Side, 2> kSideNames{{{Side::left, "left"}, {Side::right, "right"}}};
//   kSideNames.toString(Side::left) == "left"; kSideNames.fromString("Left") == std::nullopt

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

template <typename E, std::size_t N>
struct EnumNames {
    std::array<std::pair<E, std::string_view>, N> entries;

    constexpr std::string_view toString(E value) const {
        for (const auto& [e, name] : entries)
            if (e == value) return name;
        return {};
    }

    // Exact, case-sensitive match; anything else is no value.
    constexpr std::optional<E> fromString(std::string_view raw) const {
        for (const auto& [e, name] : entries)
            if (name == raw) return e;
        return std::nullopt;
    }

    // All cases in their declared order.
    constexpr std::array<E, N> allCases() const {
        std::array<E, N> out{};
        for (std::size_t i = 0; i < N; ++i) out[i] = entries[i].first;
        return out;
    }
};
