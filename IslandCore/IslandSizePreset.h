#pragma once

#include "IslandCore/EnumNames.h"

#include <optional>
#include <string_view>

enum class IslandSizePreset { small, medium, large, custom };

inline constexpr EnumNames<IslandSizePreset, 4> kIslandSizePresetNames{{{{IslandSizePreset::small, "small"}, {IslandSizePreset::medium, "medium"}, {IslandSizePreset::large, "large"}, {IslandSizePreset::custom, "custom"}}}};

constexpr std::string_view toString(IslandSizePreset value) { return kIslandSizePresetNames.toString(value); }
constexpr std::optional<IslandSizePreset> islandSizePresetFromString(std::string_view raw) { return kIslandSizePresetNames.fromString(raw); }
