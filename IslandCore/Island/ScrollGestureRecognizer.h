#pragma once

#include "IslandCore/Foundation/Geometry.h"

#include <optional>

// Turns the scroll deltas of one physical swipe into at most one gesture.
// A diagonal swipe in which neither axis dominates by 1.5 never fires.
struct ScrollGestureRecognizer {
    // The recogniser's own result: a swipe up, for one, is no island event.
    enum class Gesture { pageNext, pagePrevious, swipeDown, swipeUp };

    explicit ScrollGestureRecognizer(double distance) : threshold(distance) {}

    double threshold;  // distance the dominant axis must reach
    Vector accumulated;  // the swipe so far, after direction correction
    bool fired = false;  // a gesture has been reported for this swipe

    // Starts a new swipe.
    void begin();

    // Feeds one event's deltas; naturalScrolling is the device's
    // direction-inverted flag.
    std::optional<Gesture> add(double dx, double dy, bool naturalScrolling);

    friend bool operator==(const ScrollGestureRecognizer&, const ScrollGestureRecognizer&) = default;
};
