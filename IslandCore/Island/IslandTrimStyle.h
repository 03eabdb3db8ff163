#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

enum class IslandTrimStyle { none, blossom, leaves, sparkles, neon };

inline constexpr EnumNames<IslandTrimStyle, 5> kIslandTrimStyleNames{{{{IslandTrimStyle::none, "none"},
                                                                       {IslandTrimStyle::blossom, "blossom"},
                                                                       {IslandTrimStyle::leaves, "leaves"},
                                                                       {IslandTrimStyle::sparkles, "sparkles"},
                                                                       {IslandTrimStyle::neon, "neon"}}}};

constexpr std::string_view toString(IslandTrimStyle value) { return kIslandTrimStyleNames.toString(value); }
constexpr std::optional<IslandTrimStyle> islandTrimStyleFromString(std::string_view raw) {
    return kIslandTrimStyleNames.fromString(raw);
}
