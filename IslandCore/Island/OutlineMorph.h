#pragma once

// The island outline on its way from one shape to the next: which path is on
// screen at a given time, and when the change has come to rest. The window
// host samples it on every tick of the main queue; time comes in as an
// argument.

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/SpringStepper.h"
#include "IslandCore/Island/TimingCurve.h"

#include <optional>
#include <utility>

class OutlineMorph {
public:
    // Length of the short eased change used when motion is reduced.
    static constexpr double reducedMotionSeconds = 0.15;

    // A spring morph that takes the spring's settling time.
    static std::optional<OutlineMorph> spring(const Path& from, const Path& to, Date start,
                                              const SpringStepper::Spring& spring);
    // A short ease-in-ease-out morph (reduced motion).
    static std::optional<OutlineMorph> eased(const Path& from, const Path& to, Date start);
    // Both give no value when the two paths cannot be morphed into each
    // other (their elements differ): such a change is shown at once.

    const Path& from() const { return from_; }
    const Path& to() const { return to_; }
    double duration() const { return duration_; }

    // Fraction of the change shown at `now` (a spring may overshoot 1 briefly).
    double fraction(Date now) const;
    // The outline on screen at `now`; the target once finished.
    Path pathAt(Date now) const;
    bool isFinished(Date now) const;

private:
    OutlineMorph(Path from, Path to, Date start, double duration)
        : from_(std::move(from)), to_(std::move(to)), start_(start), duration_(duration) {}

    Path from_;
    Path to_;
    Date start_;
    double duration_ = 0;
    std::optional<SpringStepper::Spring> spring_;
};
