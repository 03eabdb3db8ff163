#include "IslandCore/Music/NowPlayingSnapshot.h"

#include "IslandCore/Foundation/UnicodeText.h"

std::optional<ShuffleMode> shuffleModeFromRaw(int64_t raw) {
    if (raw < 1 || raw > 3) return std::nullopt;
    return static_cast<ShuffleMode>(raw);
}

std::optional<RepeatMode> repeatModeFromRaw(int64_t raw) {
    if (raw < 1 || raw > 3) return std::nullopt;
    return static_cast<RepeatMode>(raw);
}

std::string NowPlayingSnapshot::trackKey() const {
    constexpr char kUnitSeparator = '\x1F';
    return UnicodeText::lowercased(artist) + kUnitSeparator + UnicodeText::lowercased(title) + kUnitSeparator +
           UnicodeText::lowercased(album);
}
