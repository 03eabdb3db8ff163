#pragma once

// Plan-limit window ids and their lengths in minutes: six named windows and
// the form "<N>m" for 1 <= N <= 527040 (366 days, the bound for every window).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallyloom::LimitWindow {

inline constexpr int64_t kMaxWindowMinutes = 527040;

// The decimal integer N of a text "<N>m" (optional sign, at least one digit,
// nothing else), or none when the text has another form or N overflows 64 bits.
std::optional<int64_t> minutes_suffix_value(std::string_view id);

// Minutes of a window id, or none (empty text, unknown name, N out of range).
std::optional<int64_t> window_minutes(std::string_view id);

// Canonical id of a window length: the four named lengths by name, any other
// length in 1...527040 as "<N>m", none outside that range.
std::optional<std::string> window_id(int64_t minutes);

}  // namespace tallyloom::LimitWindow
