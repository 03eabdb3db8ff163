#include "IslandCore/Island/TimingCurve.h"

#include <algorithm>
#include <cmath>

namespace {

// One coordinate of the Bézier with end points 0 and 1 and controls a and b.
double bezier(double a, double b, double t) {
    const double u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

double bezierSlope(double a, double b, double t) {
    const double u = 1 - t;
    return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
}

}  // namespace

double TimingCurve::value(double timeFraction) const {
    if (!(timeFraction > 0)) return 0;
    if (timeFraction >= 1) return 1;
    // Solve x(t) = timeFraction for the curve parameter: Newton steps, then
    // bisection when the slope is too flat to trust.
    double t = timeFraction;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(x1, x2, t) - timeFraction;
        if (std::abs(error) < 1e-9) return bezier(y1, y2, t);
        const double slope = bezierSlope(x1, x2, t);
        if (std::abs(slope) < 1e-6) break;
        t = std::clamp(t - error / slope, 0.0, 1.0);
    }
    double low = 0, high = 1;
    t = timeFraction;
    for (int i = 0; i < 60; ++i) {
        const double x = bezier(x1, x2, t);
        if (std::abs(x - timeFraction) < 1e-9) break;
        (x < timeFraction ? low : high) = t;
        t = (low + high) / 2;
    }
    return bezier(y1, y2, t);
}

double TimingCurve::valueAt(double elapsed, double begin, double duration) const {
    if (!(elapsed >= begin)) return 0;
    if (!(duration > 0)) return 1;
    return value((elapsed - begin) / duration);
}
