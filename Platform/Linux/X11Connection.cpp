#include "Platform/Linux/X11Connection.h"

#include <fcntl.h>
#include <map>
#include <poll.h>
#include <unistd.h>

namespace {

// Xlib's error handler is process-wide; it sends errors of our connections to
// their owner and leaves every other display to the handler found before.
std::mutex gRegistryMutex;
std::map<Display*, X11Connection*> gConnections;
XErrorHandler gPreviousHandler = nullptr;
bool gHandlerInstalled = false;

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open(const char* displayName) {
    XInitThreads();  // a no-op with current Xlib, which is thread-safe from the start
    Display* display = XOpenDisplay(displayName);
    if (!display) return nullptr;
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
    if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) wakeFds_[0] = wakeFds_[1] = -1;
    std::lock_guard lock(gRegistryMutex);
    if (!gHandlerInstalled) {
        gPreviousHandler = XSetErrorHandler(&X11Connection::onError);
        gHandlerInstalled = true;
    }
    gConnections[display] = this;
}

X11Connection::~X11Connection() {
    stopping_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(gRegistryMutex);
        gConnections.erase(display_);
    }
    XCloseDisplay(display_);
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
    const int xfd = ConnectionNumber(display_);
    while (!stopping_) {
        {
            std::lock_guard lock(mutex_);
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (handler_) handler_(display_, event);
            }
            XFlush(display_);
        }
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        const int ready = ::poll(fds, wakeFds_[0] >= 0 ? 2 : 1, wakeFds_[0] >= 0 ? -1 : 100);
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            char buffer[64];
            while (::read(wakeFds_[0], buffer, sizeof buffer) > 0) {
            }
        }
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR))) break;  // the server went away
    }
}
