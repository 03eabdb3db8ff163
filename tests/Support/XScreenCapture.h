#pragma once

// What the screen of a private X server shows in an area, read back from the
// root window once and kept, as 0xRRGGBB pixels:
//
//   const XScreenCapture shown(desktop.client(), {x, y, 40, 20});
//   EXPECT_EQ(shown.count([](std::uint32_t p) { return p == 0; }), 0);
//
// The header leaves Xlib out (its macros clash with other headers).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct _XDisplay;

// A rectangle of screen pixels, origin at the top left.
struct ScreenBox {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width - 1; }
    int bottom() const { return y + height - 1; }
    int midX() const { return x + width / 2; }
    int midY() const { return y + height / 2; }
    bool operator==(const ScreenBox&) const = default;
};

class XScreenCapture {
public:
    // Reads `area` now; nothing when the server gives no image of it.
    XScreenCapture(struct _XDisplay* display, const ScreenBox& area);

    bool valid() const { return !pixels_.empty(); }
    // The pixel at a point of the screen inside the area (0 when nothing was
    // read); a point outside the area throws std::out_of_range.
    std::uint32_t at(int x, int y) const;
    // How many pixels of the area `matches` accepts.
    int count(const std::function<bool(std::uint32_t)>& matches) const;
    // The smallest box around every pixel `matches` accepts; none when it
    // accepts none.
    std::optional<ScreenBox> bounds(const std::function<bool(std::uint32_t)>& matches) const;
    // The same area showing the same pixels.
    bool operator==(const XScreenCapture&) const = default;

    int x() const { return area_.x; }
    int y() const { return area_.y; }
    int width() const { return area_.width; }
    int height() const { return area_.height; }

private:
    ScreenBox area_;
    std::vector<std::uint32_t> pixels_;  // row by row
};
