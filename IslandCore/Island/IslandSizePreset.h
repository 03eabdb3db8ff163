#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <cmath>
#include <optional>
#include <string_view>

enum class IslandSizePreset { small, medium, large, custom };

inline constexpr EnumNames<IslandSizePreset, 4> kIslandSizePresetNames{{{{IslandSizePreset::small, "small"},
                                                                         {IslandSizePreset::medium, "medium"},
                                                                         {IslandSizePreset::large, "large"},
                                                                         {IslandSizePreset::custom, "custom"}}}};

constexpr std::string_view toString(IslandSizePreset value) { return kIslandSizePresetNames.toString(value); }
constexpr std::optional<IslandSizePreset> islandSizePresetFromString(std::string_view raw) {
    return kIslandSizePresetNames.fromString(raw);
}

// Width and height factors of a size preset.
struct IslandSizeScale {
    double width = 1;
    double height = 1;

    friend constexpr bool operator==(const IslandSizeScale&, const IslandSizeScale&) = default;
};

// The fixed factors of a preset; custom has none (its factors are settings).
constexpr std::optional<IslandSizeScale> islandSizeScale(IslandSizePreset preset) {
    switch (preset) {
    case IslandSizePreset::small: return IslandSizeScale{0.9, 0.88};
    case IslandSizePreset::medium: return IslandSizeScale{1.0, 1.0};
    case IslandSizePreset::large: return IslandSizeScale{1.15, 1.15};
    case IslandSizePreset::custom: return std::nullopt;
    }
    return std::nullopt;
}

// The closed range the custom factors are bounded to where the island uses
// them; the settings store keeps them unbounded.
struct IslandSizeCustomRange {
    static constexpr double lower = 0.85;
    static constexpr double upper = 1.4;

    // A factor bounded to the range; a value that is not a number counts as 1.
    static double clamped(double factor) {
        if (std::isnan(factor)) return 1.0;
        return factor < lower ? lower : (factor > upper ? upper : factor);
    }
};
