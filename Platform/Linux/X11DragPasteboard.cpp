#include "Platform/Linux/X11DragPasteboard.h"

#include "Platform/Linux/X11Connection.h"

#include <X11/extensions/Xfixes.h>

X11DragPasteboard::X11DragPasteboard(const char* displayName) : connection_(X11Connection::open(displayName)) {
    if (!connection_) return;
    const bool ready = connection_->withDisplay([this](Display* display) {
        int errorBase = 0;
        if (!XFixesQueryExtension(display, &fixesEventBase_, &errorBase)) return false;
        const Atom selection = XInternAtom(display, "XdndSelection", False);
        XFixesSelectSelectionInput(display, DefaultRootWindow(display), selection, XFixesSetSelectionOwnerNotifyMask);
        // A round trip: a drag begun by another client once this returns is seen.
        XSync(display, False);
        return true;
    });
    if (!ready) {
        connection_.reset();
        return;
    }
    connection_->start([this](Display*, XEvent& event) {
        if (event.type != fixesEventBase_ + XFixesSelectionNotify) return;
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        if (notify.subtype == XFixesSetSelectionOwnerNotify && notify.owner != None) ++count_;
    });
}

X11DragPasteboard::~X11DragPasteboard() { connection_.reset(); }

bool X11DragPasteboard::isAvailable() const { return connection_ && !connection_->isLost(); }
