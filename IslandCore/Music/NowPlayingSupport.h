#pragma once

// Decoding the now-playing adapter's lines, and the arithmetic every display
// of the playback position uses. Pure: the current time is an argument.

#include "IslandCore/Music/NowPlayingMessage.h"

#include <optional>
#include <string>
#include <string_view>

namespace NowPlayingSupport {

// The only protocol version accepted.
inline constexpr int64_t schemaVersion = 1;

// One adapter line (a JSON object, without its newline). None when the line
// is not a valid message of this version: not JSON, not an object, "v" or
// "type" missing, a member of the wrong JSON type, an integer too wide for
// its field, another version, an unknown type. Out-of-range numbers are
// dropped field by field; undecodable artwork only loses the artwork.
// `now` stands in for the sample time when the line carries none.
std::optional<NowPlayingMessage> parse(std::string_view line, Date now);

// Whether the position moves by itself: playing at a rate above 0.
bool isAdvancing(const NowPlayingSnapshot& snapshot);

// The position at `now`, within [0, duration]; none without elapsed.
std::optional<double> position(const NowPlayingSnapshot& snapshot, Date now);

// position / duration in [0, 1]; none without a positive duration or elapsed.
std::optional<double> progress(const NowPlayingSnapshot& snapshot, Date now);

// Where a relative seek by `seconds` lands: never below 0 and, with a known
// duration, never within the last second. None without elapsed.
std::optional<double> skipTarget(const NowPlayingSnapshot& snapshot, double seconds, Date now);

// "m:ss" below an hour, "h:mm:ss" above, "-" first for negative values;
// "--:--" for values that are not finite or whose whole seconds do not fit
// a signed 64-bit integer.
std::string formatTime(double seconds);

}  // namespace NowPlayingSupport
