#pragma once

// What the lyrics cache remembers of one track, one small JSON file each:
// lyrics found online or imported with their source, the user's timing
// offset, and when the lookup last found nothing. Compact JSON whose keys are
// the field names; absent fields are left out; "notFoundAt" is seconds since
// 2001-01-01 UTC.
//   {"lyrics": {...}, "source": "online", "offset": 0.5}
//   {"offset": 0, "notFoundAt": 787000000.5}

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/EnumNames.h"
#include "IslandCore/Music/Lyrics.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>

enum class LyricsSource { online, file };
inline constexpr EnumNames<LyricsSource, 2> kLyricsSourceNames{
    {{{LyricsSource::online, "online"}, {LyricsSource::file, "file"}}}};

struct LyricsCacheEntry {
    std::optional<Lyrics> lyrics;
    std::optional<LyricsSource> source;
    double offset = 0;  // seconds
    std::optional<Date> notFoundAt;

    nlohmann::json toJson() const;
    // None for anything but an object with a numeric "offset"; null members
    // count as absent, malformed optional members make the whole entry none.
    static std::optional<LyricsCacheEntry> fromJson(const nlohmann::json& json);
    static std::optional<LyricsCacheEntry> decode(std::string_view text);

    friend bool operator==(const LyricsCacheEntry&, const LyricsCacheEntry&) = default;
};
