#pragma once

// One global shortcut: a positional key code and the modifiers to hold.
// Key codes are the original positional (ANSI layout) codes kept in the
// settings; the platform layer maps them to its own key numbers.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct KeyCombo {
    // An option set; bits other than the four named ones are kept as they are.
    struct Modifiers {
        std::uint64_t rawValue = 0;

        static constexpr std::uint64_t control = 1;
        static constexpr std::uint64_t option = 2;
        static constexpr std::uint64_t shift = 4;
        static constexpr std::uint64_t command = 8;

        constexpr bool contains(std::uint64_t member) const { return (rawValue & member) == member; }
        friend constexpr bool operator==(Modifiers, Modifiers) = default;
    };

    std::uint32_t keyCode = 0;
    Modifiers modifiers;

    // The 68 keys that may be used, in key-code order.
    static const std::array<std::pair<std::uint32_t, std::string_view>, 68> keyNames;
    // The display name of a key code, or no value when it is not in keyNames.
    static std::optional<std::string_view> keyName(std::uint32_t keyCode);

    // At least one of control, option or command, and a key from keyNames.
    bool isValidGlobal() const;
    // Modifier glyphs in the order ⌃ ⌥ ⇧ ⌘, then the key's name or "?".
    std::string displayString() const;
    // The same as a Linux desktop names it: "Ctrl+", "Alt+", "Shift+" and
    // "Super+" in that order (command is Super for global keys), then the
    // key's name in words where keyNames has a glyph ("Return", "Left", …).
    std::string linuxDisplayString() const;

    // Stored form: {"keyCode": <number>, "modifiers": <raw value>}.
    nlohmann::json toJson() const;
    // No value unless both members are present, whole and in range.
    static std::optional<KeyCombo> fromJson(const nlohmann::json& json);

    friend constexpr bool operator==(const KeyCombo&, const KeyCombo&) = default;
};

template <>
struct std::hash<KeyCombo> {
    std::size_t operator()(const KeyCombo& combo) const noexcept {
        return std::hash<std::uint64_t>{}((combo.modifiers.rawValue << 32) ^ combo.keyCode);
    }
};
