#pragma once

// A timing curve of an animation: a cubic Bézier from (0, 0) to (1, 1) with
// two control points, mapping the fraction of time elapsed to the fraction of
// the change shown.

struct TimingCurve {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    static constexpr TimingCurve linear() { return {0, 0, 1, 1}; }
    static constexpr TimingCurve easeOut() { return {0, 0, 0.58, 1}; }
    static constexpr TimingCurve easeInEaseOut() { return {0.42, 0, 0.58, 1}; }

    // Progress for a time fraction, which is clamped to 0...1 first (NaN counts as 0).
    double value(double timeFraction) const;

    // Progress `elapsed` seconds into an animation of `duration` seconds that
    // begins `begin` seconds after the reference time: 0 before it begins
    // (the value is held back), 1 once it has ended.
    double valueAt(double elapsed, double begin, double duration) const;
};
