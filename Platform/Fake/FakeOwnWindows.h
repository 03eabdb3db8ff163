#pragma once

// Korvid's own windows as a test sets them: each set() announces the change.

#include "Platform/OwnWindows.h"
#include "Platform/Subject.h"

class FakeOwnWindows final : public OwnWindows {
public:
    State state() const override { return state_; }
    Publisher<std::monostate> changed() const override { return changed_.publisher(); }

    void set(State state) {
        if (state == state_) return;
        state_ = state;
        changed_.send(std::monostate{});
    }

private:
    State state_;
    Subject<std::monostate> changed_;
};
