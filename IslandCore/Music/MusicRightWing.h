#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

enum class MusicRightWing { equalizer, elapsed, none };

inline constexpr EnumNames<MusicRightWing, 3> kMusicRightWingNames{
    {{{MusicRightWing::equalizer, "equalizer"}, {MusicRightWing::elapsed, "elapsed"}, {MusicRightWing::none, "none"}}}};

constexpr std::string_view toString(MusicRightWing value) { return kMusicRightWingNames.toString(value); }
constexpr std::optional<MusicRightWing> musicRightWingFromString(std::string_view raw) {
    return kMusicRightWingNames.fromString(raw);
}
