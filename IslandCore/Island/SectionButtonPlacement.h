#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

enum class SectionButtonPlacement { sides, inside, hidden };

inline constexpr EnumNames<SectionButtonPlacement, 3> kSectionButtonPlacementNames{
    {{{SectionButtonPlacement::sides, "sides"},
      {SectionButtonPlacement::inside, "inside"},
      {SectionButtonPlacement::hidden, "hidden"}}}};

constexpr std::string_view toString(SectionButtonPlacement value) {
    return kSectionButtonPlacementNames.toString(value);
}
constexpr std::optional<SectionButtonPlacement> sectionButtonPlacementFromString(std::string_view raw) {
    return kSectionButtonPlacementNames.fromString(raw);
}
