#pragma once

// The fixed limits of the local API.

#include <cstddef>
#include <cstdint>

namespace APILimits {
// Connections the server keeps open at once; the next one is closed unanswered.
inline constexpr size_t maxConnections = 64;
// Seconds from acceptance within which a whole request must have arrived.
inline constexpr double readTimeout = 10;
// Event streams one client may hold open.
inline constexpr size_t streamsPerClient = 4;
// A stream whose unsent output grows past this many bytes is closed.
inline constexpr size_t maxUnsentStreamBytes = 256 * 1024;
}  // namespace APILimits
