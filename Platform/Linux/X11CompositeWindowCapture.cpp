#include "Platform/Linux/X11CompositeWindowCapture.h"

#include "Platform/Linux/X11Connection.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The bit position and width of a colour mask.
struct Channel {
    int shift = 0;
    int bits = 0;
    explicit Channel(unsigned long mask) {
        if (!mask) return;
        while (!(mask & 1ul)) mask >>= 1, ++shift;
        while (mask & 1ul) mask >>= 1, ++bits;
    }
    std::uint8_t of(unsigned long pixel) const {
        if (bits == 0) return 0;
        const unsigned long value = (pixel >> shift) & ((1ul << bits) - 1);
        return bits >= 8 ? static_cast<std::uint8_t>(value >> (bits - 8))
                         : static_cast<std::uint8_t>(value * 255 / ((1ul << bits) - 1));
    }
};

// The ancestor of `window` whose parent is the root: the window manager's
// frame (or the window itself when it has none).
Window topLevel(Display* display, Window window, Window root) {
    for (int depth = 0; depth < 64; ++depth) {
        Window rootReturn = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count)) return None;
        if (children) XFree(children);
        if (parent == root || parent == None) return window;
        window = parent;
    }
    return None;
}

}  // namespace

X11CompositeWindowCapture::X11CompositeWindowCapture(std::string displayName) : displayName_(std::move(displayName)) {}

X11CompositeWindowCapture::~X11CompositeWindowCapture() = default;

bool X11CompositeWindowCapture::connectLocked() {
    if (connection_ && !connection_->isLost()) return composite_;
    connection_ = X11Connection::open(displayName_.empty() ? nullptr : displayName_.c_str());
    composite_ = false;
    if (!connection_) return false;
    const Window root = connection_->root();
    composite_ = connection_->withDisplay([root](Display* d) {
        int eventBase = 0, errorBase = 0, major = 0, minor = 2;
        if (!XCompositeQueryExtension(d, &eventBase, &errorBase)) return false;
        if (!XCompositeQueryVersion(d, &major, &minor) || (major == 0 && minor < 2)) return false;
        return true;
    });
    // Automatic redirection: the server still paints the screen, and keeps
    // each top-level window's contents in a pixmap of its own while this
    // connection lives. Redirecting twice from one client is an error we ignore.
    if (composite_)
        connection_->trapErrors(
            [root](Display* d) { XCompositeRedirectSubwindows(d, root, CompositeRedirectAutomatic); });
    return composite_;
}

bool X11CompositeWindowCapture::isAvailable() {
    std::lock_guard lock(mutex_);
    return connectLocked();
}

std::optional<RasterImage> X11CompositeWindowCapture::capture(std::uint64_t window, const Rect& pixels) {
    const double values[] = {pixels.origin.x, pixels.origin.y, pixels.size.width, pixels.size.height};
    for (double v : values)
        if (!std::isfinite(v) || v < 0 || v > 65535) return std::nullopt;
    const int x = static_cast<int>(pixels.origin.x), y = static_cast<int>(pixels.origin.y);
    const int width = static_cast<int>(pixels.size.width), height = static_cast<int>(pixels.size.height);
    if (width < 1 || height < 1 || window == 0 || window > 0xFFFFFFFFull) return std::nullopt;

    std::lock_guard lock(mutex_);
    if (!connectLocked()) return std::nullopt;
    const Window root = connection_->root();
    std::optional<RasterImage> result;
    connection_->trapErrors([&](Display* d) {
        const Window client = static_cast<Window>(window);
        XWindowAttributes clientAttributes;
        if (!XGetWindowAttributes(d, client, &clientAttributes) || clientAttributes.map_state != IsViewable) return;
        // Cap the rectangle at the client's size.
        if (x >= clientAttributes.width || y >= clientAttributes.height) return;
        const int w = std::min(width, clientAttributes.width - x), h = std::min(height, clientAttributes.height - y);

        const Window frame = topLevel(d, client, root);
        if (frame == None) return;
        XWindowAttributes frameAttributes;
        if (!XGetWindowAttributes(d, frame, &frameAttributes) || frameAttributes.map_state != IsViewable) return;
        int offsetX = 0, offsetY = 0;
        Window child = None;
        if (frame != client && !XTranslateCoordinates(d, client, frame, 0, 0, &offsetX, &offsetY, &child)) return;
        // The frame's border lies outside its pixmap's origin.
        offsetX += frameAttributes.border_width;
        offsetY += frameAttributes.border_width;

        const Pixmap pixmap = XCompositeNameWindowPixmap(d, frame);
        XSync(d, False);
        if (!pixmap) return;
        XImage* image = XGetImage(d, pixmap, offsetX + x, offsetY + y, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
        XFreePixmap(d, pixmap);
        if (!image) return;

        const Visual* visual = frameAttributes.visual;
        const Channel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
        const bool hasAlpha = frameAttributes.depth == 32;
        RasterImage out;
        out.width = w;
        out.height = h;
        out.bands = 4;
        out.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        std::uint8_t* to = out.pixels.data();
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column, to += 4) {
                const unsigned long pixel = XGetPixel(image, column, row);
                to[0] = red.of(pixel);
                to[1] = green.of(pixel);
                to[2] = blue.of(pixel);
                to[3] = hasAlpha ? static_cast<std::uint8_t>(pixel >> 24) : 255;
            }
        XDestroyImage(image);
        result = std::move(out);
    });
    return result;
}
