#include "IslandCore/API/APIRateLimiter.h"

#include <algorithm>

bool APIRateLimiter::allow(const std::string& key, double now) {
    auto [it, isNew] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& bucket = it->second;
    // A stamp in the future (never on a monotonic clock) earns nothing.
    const double elapsed = std::max(0.0, now - bucket.at);
    bucket.tokens = std::min(bucket.tokens + elapsed * rate_, burst_);
    bucket.at = now;
    // A whole token's worth of time counts as a token, rounding aside.
    if (bucket.tokens < 1 - 1e-6) return false;
    bucket.tokens = std::max(0.0, bucket.tokens - 1);
    return true;
}
