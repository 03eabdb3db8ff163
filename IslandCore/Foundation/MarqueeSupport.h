#pragma once

// Timing of a marquee line: whether a text scrolls in its slot, and where the
// row of copies stands at a given time of the endless loop.
//
// One cycle is a pause with the row at offset 0, then a linear move to the
// left by the text width plus the gap. At the end of the move the second copy
// stands exactly where the first one started, so the jump back to 0 for the
// next cycle cannot be seen.

#include <optional>

namespace MarqueeSupport {

// Pause before every pass, in seconds.
inline constexpr double pauseSeconds = 1.5;

// A text may be this many points wider than its slot and still stand still.
inline constexpr double overflowAllowance = 1.0;

struct Loop {
    double distance = 0;  // points moved per pass: text width + gap
    double travelSeconds = 0;  // duration of the move, after the pause

    double cycleSeconds() const { return pauseSeconds + travelSeconds; }
};

// The loop for a text of `textWidth` points in a slot of `slotWidth` points,
// or no value when the row stands still: the text fits (within the allowance),
// motion is reduced, or the speed or distance is not a positive finite number.
std::optional<Loop> loopFor(double textWidth, double slotWidth, double gap, double speed, bool reduceMotion);

// Horizontal offset of the row (0 or negative) `elapsedSeconds` after the loop
// started; the loop repeats forever. Times before the start give 0.
double offsetAt(const Loop& loop, double elapsedSeconds);

}  // namespace MarqueeSupport
