#include "IslandCore/Island/ScrollGestureRecognizer.h"

#include <cmath>

void ScrollGestureRecognizer::begin() {
    accumulated = {};
    fired = false;
}

std::optional<ScrollGestureRecognizer::Gesture> ScrollGestureRecognizer::add(double dx, double dy,
                                                                             bool naturalScrolling) {
    if (fired) return std::nullopt;
    const double s = naturalScrolling ? 1 : -1;
    accumulated.dx += dx * s;
    accumulated.dy += dy * s;
    const double h = std::fabs(accumulated.dx);
    const double v = std::fabs(accumulated.dy);
    if (h >= threshold && 1.5 * v < h) {
        fired = true;
        return accumulated.dx < 0 ? Gesture::pageNext : Gesture::pagePrevious;
    }
    if (v >= threshold && 1.5 * h < v) {
        fired = true;
        return accumulated.dy > 0 ? Gesture::swipeDown : Gesture::swipeUp;
    }
    return std::nullopt;
}
