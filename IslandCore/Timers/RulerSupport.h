#pragma once

// Arithmetic of the ruler on which a countdown length is picked, and the one
// formatter of timer times ("4:05", "1:02:03").

#include <string>

namespace RulerSupport {

// Rounds to 15 s below 2 minutes, to 1 minute below an hour, else to
// 5 minutes (halves away from zero); 0 for 0 or less.
double snap(double seconds);
// A slider position 0…1 to snapped seconds, 0 to 3 hours, quadratic so that
// short lengths get most of the travel.
double seconds(double position);
// The inverse mapping before snapping, 0…1.
double position(double seconds);
// Minutes and seconds, or hours, minutes and seconds from one hour on; the
// seconds are rounded up. Negative or non-finite input shows "0:00" /
// "--:--" (callers pass 0 or more).
std::string clock(double seconds);

}  // namespace RulerSupport
