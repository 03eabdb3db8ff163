#include "IslandCore/Island/SpringStepper.h"

#include <cmath>
#include <numbers>

namespace SpringStepper {

namespace {

bool usable(const Spring& s) {
    return std::isfinite(s.stiffness) && std::isfinite(s.damping) && s.stiffness > 0 && s.damping >= 0;
}

}  // namespace

Spring Spring::fromResponse(double response, double dampingFraction) {
    const double angular = 2.0 * std::numbers::pi / response;
    const double stiffness = angular * angular;
    return {stiffness, 2.0 * dampingFraction * std::sqrt(stiffness)};
}

double fraction(const Spring& spring, double elapsed) {
    if (!usable(spring)) return 1.0;
    if (!(elapsed > 0)) return 0.0;  // also NaN
    if (!std::isfinite(elapsed)) return 1.0;

    const double omega = std::sqrt(spring.stiffness);
    const double zeta = spring.damping / (2.0 * omega);
    // Displacement from the target, starting at -1 with zero velocity.
    double displacement;
    if (zeta < 1.0) {
        const double wd = omega * std::sqrt(1.0 - zeta * zeta);
        displacement =
            std::exp(-zeta * omega * elapsed) * (std::cos(wd * elapsed) + (zeta * omega / wd) * std::sin(wd * elapsed));
    } else if (zeta == 1.0) {
        displacement = std::exp(-omega * elapsed) * (1.0 + omega * elapsed);
    } else {
        const double root = omega * std::sqrt(zeta * zeta - 1.0);
        const double r1 = -zeta * omega + root;  // slow decay
        const double r2 = -zeta * omega - root;  // fast decay
        // x(0) = 1, x'(0) = 0 for the displacement.
        const double c1 = -r2 / (r1 - r2);
        const double c2 = r1 / (r1 - r2);
        displacement = c1 * std::exp(r1 * elapsed) + c2 * std::exp(r2 * elapsed);
    }
    return 1.0 - displacement;
}

double settlingDuration(const Spring& spring) {
    if (!usable(spring)) return 0.0;
    const double omega = std::sqrt(spring.stiffness);
    const double zeta = spring.damping / (2.0 * omega);
    if (zeta < 1.0) {
        // The envelope of the oscillation bounds the displacement.
        const double amplitude = 1.0 / std::sqrt(1.0 - zeta * zeta);
        return std::max(0.0, std::log(amplitude / settleTolerance) / (zeta * omega));
    }
    // Non-oscillating: the displacement falls monotonically, so search for
    // the first time it is within the tolerance.
    double low = 0, high = 1.0 / omega;
    while (1.0 - fraction(spring, high) > settleTolerance) high *= 2;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        (1.0 - fraction(spring, mid) > settleTolerance ? low : high) = mid;
    }
    return high;
}

}  // namespace SpringStepper
