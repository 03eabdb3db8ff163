#pragma once

// The pixels of one window, whatever covers it: a rectangle of the window's
// own content, in the window's pixels from its top-left corner (inside the
// window manager's frame).
//
// Backends: X11CompositeWindowCapture (Platform/Linux) in the application,
// FakeWindowCapture in tests. Any thread; one capture at a time per backend.

#include "IslandCore/Foundation/Geometry.h"
#include "Platform/RasterImage.h"

#include <cstdint>
#include <optional>

class WindowCapture {
public:
    virtual ~WindowCapture() = default;

    // Pixels per point of the window (1 on X11).
    virtual double scale(std::uint64_t window) { return (void)window, 1.0; }

    // RGBA pixels (4 bands) of `pixels`, which lies inside the window; none
    // when the window is gone, not mapped (minimised), or cannot be read.
    virtual std::optional<RasterImage> capture(std::uint64_t window, const Rect& pixels) = 0;
};
