#include "IslandCore/API/AuthThrottle.h"

bool AuthThrottle::allow(double now) {
    while (!accepted_.empty() && now - accepted_.front() >= window_) accepted_.pop_front();
    if (accepted_.size() >= limit_) return false;
    accepted_.push_back(now);
    return true;
}
