#include "Platform/Linux/X11ClipboardOwner.h"

#include "Platform/Linux/X11Connection.h"

#include <X11/extensions/Xfixes.h>

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::open(const char* displayName) {
    auto connection = X11Connection::open(displayName);
    if (!connection) return nullptr;
    int eventBase = 0;
    const bool ready = connection->withDisplay([&eventBase](Display* display) {
        int errorBase = 0;
        if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return false;
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        XFixesSelectSelectionInput(display, DefaultRootWindow(display), clipboard,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        XSync(display, False);
        return true;
    });
    if (!ready) return nullptr;
    return std::unique_ptr<X11ClipboardOwner>(new X11ClipboardOwner(std::move(connection), eventBase));
}

X11ClipboardOwner::X11ClipboardOwner(std::unique_ptr<X11Connection> connection, int fixesEventBase)
    : connection_(std::move(connection)), fixesEventBase_(fixesEventBase) {}

X11ClipboardOwner::~X11ClipboardOwner() = default;

std::uint64_t X11ClipboardOwner::changes() {
    connection_->withDisplay([this](Display* display) {
        // The round trip brings in every event the server sent before it.
        XSync(display, False);
        XEvent event;
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (event.type == fixesEventBase_ + XFixesSelectionNotify) ++changes_;
        }
    });
    return changes_;
}
