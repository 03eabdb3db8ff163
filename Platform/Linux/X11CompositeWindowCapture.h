#pragma once

// Window capture through the Composite extension: every child of the root
// window is redirected automatically (the server keeps each top-level
// window's pixels off screen and still draws the screen itself), and a
// capture reads the rectangle from the named pixmap of the client's
// top-level frame, at the client's offset in it. Covered or partly
// off-screen windows so give their own pixels; an unmapped (minimised)
// window gives none.
//
// Without a display, or a server without Composite, nothing can be captured.
// The connection is opened on first use (and again after a failed attempt).

#include "Platform/WindowCapture.h"

#include <memory>
#include <mutex>
#include <string>

class X11Connection;

class X11CompositeWindowCapture final : public WindowCapture {
public:
    // An empty name means $DISPLAY.
    explicit X11CompositeWindowCapture(std::string displayName = {});
    ~X11CompositeWindowCapture() override;

    std::optional<RasterImage> capture(std::uint64_t window, const Rect& pixels) override;

    // Whether the display has the Composite extension (opens the connection).
    bool isAvailable();

private:
    bool connectLocked();

    std::string displayName_;
    std::mutex mutex_;
    std::unique_ptr<X11Connection> connection_;
    bool composite_ = false;
};
