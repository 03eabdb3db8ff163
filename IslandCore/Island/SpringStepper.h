#pragma once

// A damped spring of mass 1 released at rest from 0 towards 1, as a function
// of the time since release. The island steps its outline morph with it: at
// each tick of the main queue the morph asks for the fraction reached so far.
// The closed-form solution is used, so the result does not depend on how
// often or how evenly it is sampled.

namespace SpringStepper {

struct Spring {
    double stiffness = 0;
    double damping = 0;

    // The spring of period `response` seconds damped to `dampingFraction` of
    // critical damping: stiffness (2π / response)², damping 2 × fraction × √stiffness.
    static Spring fromResponse(double response, double dampingFraction);
};

// A distance from the target smaller than this fraction of the travel, at
// rest, counts as arrived.
inline constexpr double settleTolerance = 0.001;

// Fraction of the way from 0 to 1 after `elapsed` seconds (0 before the
// start). Non-positive or non-finite springs jump straight to 1.
double fraction(const Spring& spring, double elapsed);

// Seconds after which the spring stays within the tolerance of its target.
// Over-damped and critically damped springs use the slowest decay rate.
double settlingDuration(const Spring& spring);

}  // namespace SpringStepper
