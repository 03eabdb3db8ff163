#pragma once

#include "IslandCore/Foundation/EnumNames.h"
#include "IslandCore/Foundation/HSB.h"

#include <optional>
#include <string_view>

enum class TrimColor { standard, accent, artwork, pink, red, orange, gold, green, teal, blue, purple, white };

inline constexpr EnumNames<TrimColor, 12> kTrimColorNames{{{{TrimColor::standard, "standard"},
                                                            {TrimColor::accent, "accent"},
                                                            {TrimColor::artwork, "artwork"},
                                                            {TrimColor::pink, "pink"},
                                                            {TrimColor::red, "red"},
                                                            {TrimColor::orange, "orange"},
                                                            {TrimColor::gold, "gold"},
                                                            {TrimColor::green, "green"},
                                                            {TrimColor::teal, "teal"},
                                                            {TrimColor::blue, "blue"},
                                                            {TrimColor::purple, "purple"},
                                                            {TrimColor::white, "white"}}}};

constexpr std::string_view toString(TrimColor value) { return kTrimColorNames.toString(value); }
constexpr std::optional<TrimColor> trimColorFromString(std::string_view raw) { return kTrimColorNames.fromString(raw); }

// The fixed colour of a trim colour, opaque; none for standard, accent and
// artwork, whose colour comes from elsewhere.
std::optional<HSB> hsb(TrimColor color);
