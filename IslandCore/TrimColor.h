#pragma once

#include "IslandCore/EnumNames.h"

#include <optional>
#include <string_view>

enum class TrimColor { standard, accent, artwork, pink, red, orange, gold, green, teal, blue, purple, white };

inline constexpr EnumNames<TrimColor, 12> kTrimColorNames{{{{TrimColor::standard, "standard"}, {TrimColor::accent, "accent"}, {TrimColor::artwork, "artwork"}, {TrimColor::pink, "pink"}, {TrimColor::red, "red"}, {TrimColor::orange, "orange"}, {TrimColor::gold, "gold"}, {TrimColor::green, "green"}, {TrimColor::teal, "teal"}, {TrimColor::blue, "blue"}, {TrimColor::purple, "purple"}, {TrimColor::white, "white"}}}};

constexpr std::string_view toString(TrimColor value) { return kTrimColorNames.toString(value); }
constexpr std::optional<TrimColor> trimColorFromString(std::string_view raw) { return kTrimColorNames.fromString(raw); }
