#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

enum class DisplayMode { automatic, followCursor, specific };

inline constexpr EnumNames<DisplayMode, 3> kDisplayModeNames{{{{DisplayMode::automatic, "automatic"},
                                                               {DisplayMode::followCursor, "followCursor"},
                                                               {DisplayMode::specific, "specific"}}}};

constexpr std::string_view toString(DisplayMode value) { return kDisplayModeNames.toString(value); }
constexpr std::optional<DisplayMode> displayModeFromString(std::string_view raw) {
    return kDisplayModeNames.fromString(raw);
}
