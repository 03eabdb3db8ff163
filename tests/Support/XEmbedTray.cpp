#include "tests/Support/XEmbedTray.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/Xatom.h>

namespace {

// The system tray's request to dock an icon (the opcode message's second field).
constexpr long kRequestDock = 0;
// XEMBED's message telling the embedded window it was embedded, and the protocol version.
constexpr long kEmbeddedNotify = 0;
constexpr long kXEmbedVersion = 0;
// The square the docked icon takes in the tray, and its margin.
constexpr int kMargin = 4;

}  // namespace

XEmbedTray::XEmbedTray(const std::string& display, const ScreenBox& place) : place_(place) {
    display_ = XOpenDisplay(display.c_str());
    if (!display_) return;
    const Window root = DefaultRootWindow(display_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x404040;
    attributes.event_mask = SubstructureNotifyMask;
    const Window window = XCreateWindow(display_, root, place.x, place.y, unsigned(place.width), unsigned(place.height),
                                        0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display_, window);
    const Atom selection = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
    XSetSelectionOwner(display_, selection, window, CurrentTime);
    if (XGetSelectionOwner(display_, selection) != window) return;
    const long horizontal = 0;
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_SYSTEM_TRAY_ORIENTATION", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&horizontal), 1);
    // Tray managers announce themselves to the clients already waiting for one.
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(display_, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = long(selection);
    manager.xclient.data.l[2] = long(window);
    XSendEvent(display_, root, False, StructureNotifyMask, &manager);
    XSync(display_, False);
    window_ = window;
}

XEmbedTray::~XEmbedTray() {
    if (display_) XCloseDisplay(display_);
}

void XEmbedTray::pump() {
    if (!display_ || !window_) return;
    const Atom opcode = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
    while (XPending(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        if (event.type != ClientMessage || event.xclient.message_type != opcode ||
            event.xclient.data.l[1] != kRequestDock)
            continue;
        const Window icon = Window(event.xclient.data.l[2]);
        const int side = std::min(place_.width, place_.height) - 2 * kMargin;
        XReparentWindow(display_, icon, window_, kMargin, kMargin);
        XResizeWindow(display_, icon, unsigned(side), unsigned(side));
        XMapRaised(display_, icon);
        XEvent embedded{};
        embedded.xclient.type = ClientMessage;
        embedded.xclient.window = icon;
        embedded.xclient.message_type = XInternAtom(display_, "_XEMBED", False);
        embedded.xclient.format = 32;
        embedded.xclient.data.l[0] = CurrentTime;
        embedded.xclient.data.l[1] = kEmbeddedNotify;
        embedded.xclient.data.l[3] = long(window_);
        embedded.xclient.data.l[4] = kXEmbedVersion;
        XSendEvent(display_, icon, False, NoEventMask, &embedded);
        XSync(display_, False);
        icon_ = icon;
        ++docked_;
    }
}

std::optional<ScreenBox> XEmbedTray::icon() const {
    if (!icon_) return std::nullopt;
    const int side = std::min(place_.width, place_.height) - 2 * kMargin;
    return ScreenBox{place_.x + kMargin, place_.y + kMargin, side, side};
}
