#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

enum class SatelliteSide { left, under, right };

inline constexpr EnumNames<SatelliteSide, 3> kSatelliteSideNames{
    {{{SatelliteSide::left, "left"}, {SatelliteSide::under, "under"}, {SatelliteSide::right, "right"}}}};

constexpr std::string_view toString(SatelliteSide value) { return kSatelliteSideNames.toString(value); }
constexpr std::optional<SatelliteSide> satelliteSideFromString(std::string_view raw) {
    return kSatelliteSideNames.fromString(raw);
}
