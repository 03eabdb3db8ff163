#pragma once

#include "IslandCore/Foundation/Date.h"

#include <optional>

// Conceals only after the display has been fullscreen for `hold` seconds
// without interruption; reveals at the first sample that is not fullscreen.
class FullscreenConcealGate {
public:
    explicit FullscreenConcealGate(double holdSeconds) : hold(holdSeconds) {}

    double hold;

    // Whether the island must be concealed now.
    bool update(bool fullscreen, Date now);

    friend bool operator==(const FullscreenConcealGate&, const FullscreenConcealGate&) = default;

private:
    std::optional<Date> since_;
};
