#pragma once

#include "IslandCore/Foundation/EnumNames.h"

#include <optional>
#include <string_view>

// Whether the now-playing session is music or a video.
enum class MediaKind { audio, video, unknown };

inline constexpr EnumNames<MediaKind, 3> kMediaKindNames{
    {{{MediaKind::audio, "audio"}, {MediaKind::video, "video"}, {MediaKind::unknown, "unknown"}}}};

constexpr std::string_view toString(MediaKind value) { return kMediaKindNames.toString(value); }
constexpr std::optional<MediaKind> mediaKindFromString(std::string_view raw) { return kMediaKindNames.fromString(raw); }
