#pragma once

// Tells work that may run after its owner is gone whether the owner still lives.
//
// An object that posts work to a queue, a timer, a callback or another thread keeps one
// `AliveToken alive_;` member and hands that work a guard (`alive_.guard()`). A guard is cheap
// to copy and answers `alive()` (also as explicit bool): true until the owner calls `expire()`
// or the token is destroyed, false from then on and never true again. A default-constructed
// guard is never alive.
//
// The token is destroyed with the owner's members, after the owner's destructor body; an owner
// whose callbacks must stop before that body tears things down (or at a stop) calls `expire()`
// there. `expire()` is idempotent.
//
// Threads: the flag is atomic, so guards may be copied and checked on any thread while the owner
// expires or dies on another. A guard tells only whether the owner had expired at the moment of
// the check; it does not keep the owner alive. Work checks it on the owner's thread (the usual
// case: work posted back to the main queue), or the owner expires and then waits for its other
// threads before its members go.

#include <atomic>
#include <memory>
#include <utility>

class AliveToken {
public:
    class Guard {
    public:
        Guard() = default;

        bool alive() const { return state_ && state_->load(std::memory_order_acquire); }
        explicit operator bool() const { return alive(); }

    private:
        friend class AliveToken;
        explicit Guard(std::shared_ptr<const std::atomic<bool>> state) : state_(std::move(state)) {}

        std::shared_ptr<const std::atomic<bool>> state_;
    };

    AliveToken() = default;
    ~AliveToken() { expire(); }
    AliveToken(const AliveToken&) = delete;
    AliveToken& operator=(const AliveToken&) = delete;

    Guard guard() const { return Guard(state_); }

    // Turns every guard false; the owner's work checked after this does nothing.
    void expire() { state_->store(false, std::memory_order_release); }
    bool expired() const { return !state_->load(std::memory_order_acquire); }

private:
    std::shared_ptr<std::atomic<bool>> state_ = std::make_shared<std::atomic<bool>>(true);
};
