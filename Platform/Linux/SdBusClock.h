#pragma once

// The clock sd-bus counts its timeouts in, and how long a poll() on a bus
// connection may wait: shared by the backends that run a connection's
// events themselves (SdBusReader, LogindIdleInhibitor).

#include <systemd/sd-bus.h>

#include <time.h>

#include <cstdint>
#include <limits>

namespace SdBusClock {

// No deadline.
inline constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// Microseconds of CLOCK_MONOTONIC, as sd-bus counts its timeouts.
inline std::uint64_t nowMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

// Milliseconds until `bus`'s next timeout or `deadline` (microseconds of
// nowMicroseconds()), whichever comes first, for poll(): -1 for neither, at
// most a minute.
inline int pollTimeout(sd_bus* bus, std::uint64_t deadline) {
    std::uint64_t until = kNever;
    if (sd_bus_get_timeout(bus, &until) < 0) until = kNever;
    if (deadline < until) until = deadline;
    if (until == kNever) return -1;
    const std::uint64_t nowUs = nowMicroseconds();
    if (until <= nowUs) return 0;
    const std::uint64_t ms = (until - nowUs + 999) / 1000;
    return ms > 60000 ? 60000 : static_cast<int>(ms);
}

}  // namespace SdBusClock
