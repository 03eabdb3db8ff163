#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

enum class MusicLeftWing { artwork, appIcon, none };

inline constexpr EnumNames<MusicLeftWing, 3> kMusicLeftWingNames{
    {{{MusicLeftWing::artwork, "artwork"}, {MusicLeftWing::appIcon, "appIcon"}, {MusicLeftWing::none, "none"}}}};

constexpr std::string_view toString(MusicLeftWing value) { return kMusicLeftWingNames.toString(value); }
constexpr std::optional<MusicLeftWing> musicLeftWingFromString(std::string_view raw) {
    return kMusicLeftWingNames.fromString(raw);
}
