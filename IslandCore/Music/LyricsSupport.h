#pragma once

// Synced lyrics: reading LRC text, the line current at a playback position,
// the query of an online lookup (LRCLIB) and the name of a track's cache file.

#include "IslandCore/Music/Lyrics.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace LyricsSupport {

// LRC or plain text. Time tags "[mm:ss.xx]" at the start of a line (several
// directly after one another give several lines with the same text) make
// synced lyrics, sorted by time (stable); an "[offset:+250]" tag (ms) sets
// the embedded offset; other metadata tags are skipped; plain lines are kept
// only when no line is timed (then without the empty lines at both ends).
Lyrics parse(std::string_view text);

// The index of the last timed line at or before position + offsets; none
// before the first timed line and for unsynced lyrics.
std::optional<size_t> currentLineIndex(const Lyrics& lyrics, double position, double userOffset);

// track_name, artist_name, then album_name when not empty, then duration in
// whole seconds (rounded half away from zero) when finite and positive.
std::vector<std::pair<std::string, std::string>> lrclibQuery(std::string_view title, std::string_view artist,
                                                             std::string_view album, std::optional<double> duration);

// The body of a successful lookup. Other keys are ignored; missing and null
// members are absent.
struct LookupAnswer {
    std::optional<std::string> syncedLyrics;
    std::optional<std::string> plainLyrics;
    std::optional<bool> instrumental;
};
// None unless a JSON object whose three members, where present, have their types.
std::optional<LookupAnswer> decodeLookupAnswer(std::string_view body);
// The synced lyrics when not empty, else the plain ones, else "".
std::string lookupText(const LookupAnswer& answer);

// The text of an imported lyrics file: its bytes without a leading UTF-8
// byte-order mark; none unless they are valid UTF-8.
std::optional<std::string> importedText(std::string_view bytes);

// 16 lower-case hexadecimal digits: a 64-bit FNV-1a hash of the key's bytes
// with the start value 0x14650fb0739d0383.
std::string cacheKey(std::string_view trackKey);

}  // namespace LyricsSupport
