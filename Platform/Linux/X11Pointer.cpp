#include "Platform/Linux/X11Pointer.h"

#include "Platform/Linux/X11Connection.h"

X11Pointer::X11Pointer(double scale, const char* displayName)
    : scale_(scale > 0 ? scale : 1), connection_(X11Connection::open(displayName)) {}

X11Pointer::~X11Pointer() = default;

X11Pointer::State X11Pointer::query() const {
    if (!connection_) return {};
    return connection_->withDisplay([this](Display* display) {
        Window root = None, child = None;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;
        State state;
        if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY,
                          &mask)) {
            state.location = {rootX / scale_, rootY / scale_};
            state.leftDown = (mask & Button1Mask) != 0;
        }
        return state;
    });
}

Point X11Pointer::location() const { return query().location; }

bool X11Pointer::isLeftButtonDown() const { return query().leftDown; }
