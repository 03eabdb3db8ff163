#pragma once

// The unlock of clean mode: `required` presses of Escape in a row, each at
// most `maxGap` seconds after the one before (a longer pause starts a new
// run). Any other key starts over; automatic repeats are ignored.

#include "IslandCore/Foundation/Date.h"

#include <cstdint>
#include <optional>

class EscapeUnlock {
public:
    // The positional key code of Escape.
    static constexpr int64_t kEscapeKeyCode = 53;

    EscapeUnlock(int64_t required, double maxGap) : required_(required), maxGap_(maxGap) {}

    // Counts one key press; true once the run is complete.
    bool registerPress(int64_t keyCode, bool isRepeat, Date at);

    int64_t count() const { return count_; }
    int64_t required() const { return required_; }

private:
    int64_t required_;
    double maxGap_;
    int64_t count_ = 0;
    std::optional<Date> last_;
};
