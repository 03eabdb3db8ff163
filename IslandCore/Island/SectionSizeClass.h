#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

// The height class a section asks for in the full island; the default is regular.
enum class SectionSizeClass { regular, wide, large };

inline constexpr EnumNames<SectionSizeClass, 3> kSectionSizeClassNames{
    {{{SectionSizeClass::regular, "regular"}, {SectionSizeClass::wide, "wide"}, {SectionSizeClass::large, "large"}}}};

constexpr std::string_view toString(SectionSizeClass value) { return kSectionSizeClassNames.toString(value); }
constexpr std::optional<SectionSizeClass> sectionSizeClassFromString(std::string_view raw) {
    return kSectionSizeClassNames.fromString(raw);
}
