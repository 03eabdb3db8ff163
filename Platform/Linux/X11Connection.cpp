#include "Platform/Linux/X11Connection.h"

#include "Platform/Linux/X11ServerLoss.h"

#include <fcntl.h>
#include <map>
#include <poll.h>
#include <unistd.h>

namespace {

// Xlib's error handlers are process-wide; they send what happens on our
// connections to their owner and leave every other display to the handlers
// found before.
std::mutex gRegistryMutex;
std::map<Display*, X11Connection*> gConnections;
XErrorHandler gPreviousHandler = nullptr;
XIOErrorHandler gPreviousIOHandler = nullptr;
bool gHandlersInstalled = false;

bool isOurs(Display* display) {
    std::lock_guard lock(gRegistryMutex);
    return gConnections.contains(display);
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open(const char* displayName) {
    XInitThreads();  // a no-op with current Xlib, which is thread-safe from the start
    Display* display = XOpenDisplay(displayName);
    if (!display) return nullptr;
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display)
    : display_(display), root_(DefaultRootWindow(display)), name_(DisplayString(display)) {
    if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) wakeFds_[0] = wakeFds_[1] = -1;
    {
        std::lock_guard lock(gRegistryMutex);
        if (!gHandlersInstalled) {
            gPreviousHandler = XSetErrorHandler(&X11Connection::onError);
            gPreviousIOHandler = XSetIOErrorHandler(&X11Connection::onIOError);
            gHandlersInstalled = true;
        }
        gConnections[display] = this;
    }
    // Xlib's default ends the process when the server goes; ours only marks the loss.
    XSetIOErrorExitHandler(display, &X11Connection::onIOErrorExit, this);
}

X11Connection::~X11Connection() {
    stopping_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(mutex_);
        if (display_) {
            // Errors of requests still on their way (a watched window that
            // went away) come back while the display is still ours; once it
            // is unregistered they would reach Xlib's default handler, which
            // ends the process.
            if (!lossNoticed_) XSync(display_, False);
            {
                std::lock_guard registry(gRegistryMutex);
                gConnections.erase(display_);
            }
            XCloseDisplay(display_);
            display_ = nullptr;
        }
    }
    for (int fd : wakeFds_)
        if (fd >= 0) ::close(fd);
}

int X11Connection::onError(Display* display, XErrorEvent* event) {
    XErrorHandler previous = nullptr;
    {
        std::lock_guard lock(gRegistryMutex);
        auto it = gConnections.find(display);
        if (it != gConnections.end()) {
            X11Connection* self = it->second;
            if (self->trapping_ && self->trappedError_ == 0) self->trappedError_ = event->error_code;
            return 0;
        }
        previous = gPreviousHandler;
    }
    return previous ? previous(display, event) : 0;
}

int X11Connection::onIOError(Display* display) {
    // Ours are handled by their exit handler; nothing to print.
    if (isOurs(display)) return 0;
    XIOErrorHandler previous;
    {
        std::lock_guard lock(gRegistryMutex);
        previous = gPreviousIOHandler;
    }
    return previous ? previous(display) : 0;
}

void X11Connection::onIOErrorExit(Display*, void* self) {
    // Runs inside an Xlib call on the thread that holds the connection's lock;
    // that thread closes the display once the call has returned.
    static_cast<X11Connection*>(self)->lossNoticed_ = true;
}

void X11Connection::closeIfLost() {
    if (!lossNoticed_ || !display_) return;
    {
        std::lock_guard registry(gRegistryMutex);
        gConnections.erase(display_);
    }
    // After a loss only this thread may call Xlib on the display (Xlib keeps
    // it locked for the thread that met the error), so it closes it here.
    XCloseDisplay(display_);
    display_ = nullptr;
    lost_ = true;
    wake();

    if (!stopping_) X11ServerLoss::report(name_);
}

void X11Connection::start(std::function<void(Display*, XEvent&)> handler) {
    if (thread_.joinable()) return;
    handler_ = std::move(handler);
    thread_ = std::thread([this] { run(); });
}

void X11Connection::wake() {
    if (wakeFds_[1] < 0) return;
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(wakeFds_[1], &byte, 1);
}

void X11Connection::run() {
    int xfd = -1;
    {
        std::lock_guard lock(mutex_);
        if (!display_) return;
        xfd = ConnectionNumber(display_);
    }
    bool hangUp = false;
    while (!stopping_) {
        {
            std::lock_guard lock(mutex_);
            if (!display_) break;
            // XPending reads what the server sent; at a hang-up it meets the
            // end of the stream and Xlib's I/O error path marks the loss.
            while (!lossNoticed_ && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (handler_) handler_(display_, event);
            }
            if (!lossNoticed_) XFlush(display_);
            if (hangUp) lossNoticed_ = true;  // the server is gone even if Xlib did not say so
            closeIfLost();
            if (!display_) break;
        }
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        const int ready = ::poll(fds, wakeFds_[0] >= 0 ? 2 : 1, wakeFds_[0] >= 0 ? -1 : 100);
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            char buffer[64];
            while (::read(wakeFds_[0], buffer, sizeof buffer) > 0) {
            }
        }
        // Read once more first: Xlib may still have events before the end.
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR))) hangUp = true;
    }
}
