#include "Platform/OwnSaves.h"

#include <mutex>
#include <time.h>

namespace OwnSaves {

namespace {

struct Tally {
    std::mutex mutex;
    int underWay = 0;
    // When the count last rose from none; the busy time before it.
    std::int64_t since = 0;
    std::int64_t busy = 0;
};

// Never destroyed: saves may end on other threads while the process exits.
Tally& tally() {
    static Tally* shared = new Tally();
    return *shared;
}

void begin() {
    Tally& t = tally();
    const std::int64_t now = monotonicNanoseconds();
    std::lock_guard lock(t.mutex);
    if (t.underWay++ == 0) t.since = now;
}

void finish() {
    Tally& t = tally();
    const std::int64_t now = monotonicNanoseconds();
    std::lock_guard lock(t.mutex);
    if (t.underWay <= 0) return;
    if (--t.underWay == 0 && now > t.since) t.busy += now - t.since;
}

}  // namespace

Scope::Scope() { begin(); }

Scope::~Scope() { end(); }

Scope::Scope(Scope&& other) noexcept : active_(other.active_) { other.active_ = false; }

Scope& Scope::operator=(Scope&& other) noexcept {
    if (this != &other) {
        end();
        active_ = other.active_;
        other.active_ = false;
    }
    return *this;
}

void Scope::end() {
    if (!active_) return;
    active_ = false;
    finish();
}

int underWay() {
    Tally& t = tally();
    std::lock_guard lock(t.mutex);
    return t.underWay;
}

std::int64_t busyNanoseconds(std::int64_t now) {
    Tally& t = tally();
    std::lock_guard lock(t.mutex);
    return t.busy + (t.underWay > 0 && now > t.since ? now - t.since : 0);
}

std::int64_t monotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace OwnSaves
