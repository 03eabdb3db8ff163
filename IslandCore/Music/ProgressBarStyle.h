#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

enum class ProgressBarStyle { plain, bloom };

inline constexpr EnumNames<ProgressBarStyle, 2> kProgressBarStyleNames{
    {{{ProgressBarStyle::plain, "plain"}, {ProgressBarStyle::bloom, "bloom"}}}};

constexpr std::string_view toString(ProgressBarStyle value) { return kProgressBarStyleNames.toString(value); }
constexpr std::optional<ProgressBarStyle> progressBarStyleFromString(std::string_view raw) {
    return kProgressBarStyleNames.fromString(raw);
}
