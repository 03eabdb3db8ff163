#include "IslandCore/Island/OutlineMorph.h"

#include "IslandCore/Island/SilhouettePath.h"

std::optional<OutlineMorph> OutlineMorph::spring(const Path& from, const Path& to, Date start,
                                                 const SpringStepper::Spring& spring) {
    if (!SilhouettePath::sameStructure(from, to)) return std::nullopt;
    OutlineMorph morph(from, to, start, SpringStepper::settlingDuration(spring));
    morph.spring_ = spring;
    return morph;
}

std::optional<OutlineMorph> OutlineMorph::eased(const Path& from, const Path& to, Date start) {
    if (!SilhouettePath::sameStructure(from, to)) return std::nullopt;
    return OutlineMorph(from, to, start, reducedMotionSeconds);
}

double OutlineMorph::fraction(Date now) const {
    const double elapsed = now.secondsSince(start_);
    if (isFinished(now)) return 1.0;
    if (spring_) return SpringStepper::fraction(*spring_, elapsed);
    return TimingCurve::easeInEaseOut().valueAt(elapsed, 0, duration_);
}

Path OutlineMorph::pathAt(Date now) const {
    if (isFinished(now)) return to_;
    return SilhouettePath::interpolate(from_, to_, fraction(now)).value_or(to_);
}

bool OutlineMorph::isFinished(Date now) const {
    // Dates are absolute seconds, good to about a microsecond today.
    return !(now.secondsSince(start_) < duration_ - 1e-6);
}
