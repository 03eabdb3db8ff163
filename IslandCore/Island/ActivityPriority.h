#pragma once

#include <cstdint>

// The priorities posters use for live activities; any other integer orders the same way (higher first).
namespace ActivityPriority {
inline constexpr int64_t alert = 100;
inline constexpr int64_t imminent = 80;
inline constexpr int64_t ongoing = 60;
inline constexpr int64_t media = 40;
inline constexpr int64_t ambient = 20;
}  // namespace ActivityPriority
