#pragma once

// The hover open and close delays in seconds; the controller takes them from settings.
struct HoverTiming {
    double openDelay;
    double closeDelay;

    friend constexpr bool operator==(const HoverTiming&, const HoverTiming&) = default;
};
