#include "tests/Support/XScreenCapture.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

XScreenCapture::XScreenCapture(Display* display, const ScreenBox& area) : area_(area) {
    if (area.width <= 0 || area.height <= 0) return;
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    if (!image) return;
    pixels_.reserve(std::size_t(area.width) * std::size_t(area.height));
    for (int row = 0; row < area.height; ++row)
        for (int column = 0; column < area.width; ++column)
            pixels_.push_back(std::uint32_t(XGetPixel(image, column, row) & 0xFFFFFF));
    XDestroyImage(image);
}

std::uint32_t XScreenCapture::at(int x, int y) const {
    if (x < area_.x || x > area_.right() || y < area_.y || y > area_.bottom())
        throw std::out_of_range("the point " + std::to_string(x) + "," + std::to_string(y) +
                                " is outside the captured area");
    if (pixels_.empty()) return 0;
    return pixels_[std::size_t(y - area_.y) * std::size_t(area_.width) + std::size_t(x - area_.x)];
}

int XScreenCapture::count(const std::function<bool(std::uint32_t)>& matches) const {
    int n = 0;
    for (int y = area_.y; y <= area_.bottom(); ++y)
        for (int x = area_.x; x <= area_.right(); ++x) n += matches(at(x, y)) ? 1 : 0;
    return n;
}

std::optional<ScreenBox> XScreenCapture::bounds(const std::function<bool(std::uint32_t)>& matches) const {
    int left = area_.right(), right = area_.x, top = area_.bottom(), bottom = area_.y;
    for (int y = area_.y; y <= area_.bottom(); ++y)
        for (int x = area_.x; x <= area_.right(); ++x)
            if (matches(at(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (left > right) return std::nullopt;
    return ScreenBox{left, top, right - left + 1, bottom - top + 1};
}
