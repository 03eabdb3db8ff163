#pragma once

// Access requests accepted within a sliding window: at most `limit` within
// any `window` seconds. Times are seconds on a monotonic clock.
//
//   AuthThrottle throttle(5, 60);
//   if (!throttle.allow(monotonicNow)) answer 429;

#include <cstddef>
#include <deque>

class AuthThrottle {
public:
    AuthThrottle(size_t limit, double window) : limit_(limit), window_(window) {}

    // Accepts and records the request, or refuses it and records nothing.
    bool allow(double now);

private:
    size_t limit_;
    double window_;
    std::deque<double> accepted_;
};
