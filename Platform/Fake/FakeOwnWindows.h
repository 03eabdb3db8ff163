#pragma once

// Korvid's own windows as a test sets them: each set() announces the change.
// The island's clearance source is kept for the test to ask, and place()
// answers where a window would go as the application places it.

#include "Platform/OwnWindows.h"
#include "Platform/Subject.h"

class FakeOwnWindows final : public OwnWindows {
public:
    State state() const override { return state_; }
    Publisher<std::monostate> changed() const override { return changed_.publisher(); }
    void keepClearOfIsland(ClearanceSource source) override { clearance_ = std::move(source); }

    void set(State state) {
        if (state == state_) return;
        state_ = state;
        changed_.send(std::monostate{});
    }
    // What the source answers now; none without one.
    std::optional<WindowPlacement::Clearance> clearance() const { return clearance_ ? clearance_() : std::nullopt; }
    // The placement of a window with this frame shown now; centred in `screen`
    // while the source answers none.
    WindowPlacement place(Size frame, const Rect& screen) const {
        return WindowPlacement::place(frame, clearance().value_or(WindowPlacement::Clearance{screen}));
    }

private:
    State state_;
    Subject<std::monostate> changed_;
    ClearanceSource clearance_;
};
