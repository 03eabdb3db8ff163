#pragma once

// A token bucket per key: a new key starts with `burst` tokens; tokens come
// back at `rate` per second up to `burst`; each allowed request takes one.
// Times are seconds on a monotonic clock (a change of the wall clock must
// neither lock a client out nor hand it a full bucket). Buckets live as long
// as the limiter.
//
//   APIRateLimiter limiter(20, 40);
//   if (!limiter.allow(client.id, monotonicNow)) answer 429;

#include <string>
#include <unordered_map>

class APIRateLimiter {
public:
    APIRateLimiter(double rate, double burst) : rate_(rate), burst_(burst) {}

    // Takes a token from the key's bucket if it holds one. A refusal still
    // moves the bucket's stamp forward and keeps the fraction it earned.
    bool allow(const std::string& key, double now);

private:
    struct Bucket {
        double tokens = 0;
        double at = 0;
    };
    double rate_;
    double burst_;
    std::unordered_map<std::string, Bucket> buckets_;
};
