#include "Platform/Linux/X11DesktopActivity.h"

#include "Platform/Linux/X11Connection.h"
#include "Platform/Linux/X11Text.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <climits>
#include <string>
#include <unistd.h>

struct X11DesktopActivity::Atoms {
    Atom activeWindow, currentDesktop, pid, windowState, utf8String, gtkApplicationID, kdeDesktopFile, clientList;
};

namespace {

std::optional<unsigned long> firstItem(Display* display, Window window, Atom name, Atom type) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> item;
    if (XGetWindowProperty(display, window, name, 0, 1, False, type, &actualType, &actualFormat, &count, &remaining,
                           &data) == Success &&
        actualType == type && actualFormat == 32 && count >= 1 && data)
        item = reinterpret_cast<const unsigned long*>(data)[0];
    if (data) XFree(data);
    return item;
}

}  // namespace

X11DesktopActivity::X11DesktopActivity(Post post, const char* displayName)
    : post_(std::move(post)), ownPID_(::getpid()), connection_(X11Connection::open(displayName)) {
    if (!connection_) return;
    connection_->withDisplay([this](Display* display) {
        atoms_ = std::make_unique<Atoms>(Atoms{
            XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XInternAtom(display, "_NET_CURRENT_DESKTOP", False),
            XInternAtom(display, "_NET_WM_PID", False), XInternAtom(display, "_NET_WM_STATE", False),
            XInternAtom(display, "UTF8_STRING", False), XInternAtom(display, "_GTK_APPLICATION_ID", False),
            XInternAtom(display, "_KDE_NET_WM_DESKTOP_FILE", False), XInternAtom(display, "_NET_CLIENT_LIST", False)});
        XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
        readActiveWindow(display);
        XFlush(display);
    });
    connection_->start([this](Display* display, XEvent& event) {
        if (event.type != PropertyNotify) return;
        Subject<std::monostate>* subject = nullptr;
        if (event.xproperty.window != DefaultRootWindow(display)) {
            // The frontmost window went fullscreen or came back: what a
            // fullscreen space is elsewhere.
            if (event.xproperty.window != watched_ || event.xproperty.atom != atoms_->windowState) return;
            subject = &spaceChanged_;
        } else if (event.xproperty.atom == atoms_->activeWindow) {
            readActiveWindow(display);
            subject = &activated_;
        } else if (event.xproperty.atom == atoms_->currentDesktop) {
            subject = &spaceChanged_;
        } else if (event.xproperty.atom == atoms_->clientList) {
            subject = &windowsChanged_;
        } else {
            return;
        }
        AliveToken::Guard alive = alive_.guard();
        post_([alive, subject] {
            if (alive) subject->send(std::monostate{});
        });
    });
}

X11DesktopActivity::~X11DesktopActivity() {
    connection_.reset();  // joins the event thread
    alive_.expire();
}

void X11DesktopActivity::readActiveWindow(Display* display) {
    const auto window = firstItem(display, DefaultRootWindow(display), atoms_->activeWindow, XA_WINDOW);
    // Window managers clear the property while the focus moves between
    // windows; the application in front stays until another one takes it.
    if (!window || *window == None) return;
    std::lock_guard lock(mutex_);
    std::optional<std::int32_t> pid;
    if (const auto value = firstItem(display, *window, atoms_->pid, XA_CARDINAL)) {
        const unsigned long v = *value & 0xFFFFFFFFul;
        if (v <= static_cast<unsigned long>(INT_MAX)) pid = static_cast<std::int32_t>(v);
    }
    // Our own windows never take the place of the application in front.
    if (pid && *pid == ownPID_) return;
    WindowIdentity identity;
    identity.pid = pid;
    identity.gtkApplicationID = X11Text::property(display, *window, atoms_->gtkApplicationID, AnyPropertyType);
    identity.kdeDesktopFile = X11Text::property(display, *window, atoms_->kdeDesktopFile, AnyPropertyType);
    X11Text::ClassHint hint = X11Text::classHint(display, *window);
    identity.wmClassInstance = std::move(hint.instance);
    identity.wmClassClass = std::move(hint.windowClass);
    // A window already gone (one of ours closed at once) answered nothing, not
    // even whose it is: it changes nothing. The server answers in order, so a
    // window there now was there for the reads above.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, *window, &attributes)) return;
    front_ = Front{*window, pid, std::move(identity)};
    // Its state changes are watched (a window that is gone only records an error).
    if (watched_ != *window) {
        if (watched_ != 0) XSelectInput(display, watched_, NoEventMask);
        XSelectInput(display, *window, PropertyChangeMask);
        watched_ = *window;
    }
}

std::optional<WindowIdentity> X11DesktopActivity::frontmostWindow() const {
    std::lock_guard lock(mutex_);
    if (front_.window == 0) return std::nullopt;
    return front_.identity;
}

std::optional<std::int32_t> X11DesktopActivity::frontmostPID() const {
    std::lock_guard lock(mutex_);
    return front_.pid;
}

bool X11DesktopActivity::activateFrontmost() {
    if (!connection_) return false;
    unsigned long window = 0;
    {
        std::lock_guard lock(mutex_);
        window = front_.window;
    }
    if (window == 0) return false;
    return connection_->trapErrors([&](Display* display) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atoms_->activeWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager: always honoured
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    }) == 0;
}
