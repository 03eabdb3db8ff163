#include "tests/Support/ScriptedWindowManager.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Another manager answers the redirection with BadAccess; a window may go
// between an event and the manager's answer to it. Installed for the whole
// process before the test opens other connections, whose own handlers pass
// on what is not theirs.
std::atomic<bool> gRefused{false};
int noteRefusal(Display*, XErrorEvent* event) {
    if (event->error_code == BadAccess) gRefused = true;
    return 0;
}

}  // namespace

ScriptedWindowManager::ScriptedWindowManager(const std::string& display, Maps maps, bool announced) : maps_(maps) {
    display_ = XOpenDisplay(display.c_str());
    if (!display_) {
        failure_ = "cannot connect to the private X server";
        return;
    }
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        failure_ = "pipe failed";
        return;
    }
    gRefused = false;
    XSetErrorHandler(noteRefusal);
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display_, False);
    if (gRefused) {
        failure_ = "another window manager runs on the server";
        return;
    }
    if (announced) {
        const Window check = XCreateSimpleWindow(display_, DefaultRootWindow(display_), -1, -1, 1, 1, 0, 0, 0);
        const Atom property = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
        XChangeProperty(display_, DefaultRootWindow(display_), property, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
        XSync(display_, False);
    }
    ready_ = true;
    thread_ = std::thread([this] { run(); });
}

ScriptedWindowManager::~ScriptedWindowManager() {
    stopping_ = true;
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    if (display_) XCloseDisplay(display_);
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

void ScriptedWindowManager::setMaps(Maps maps) {
    std::lock_guard lock(mutex_);
    maps_ = maps;
}

int ScriptedWindowManager::mapRequests(unsigned long window) const {
    std::lock_guard lock(mutex_);
    const auto found = requests_.find(window);
    return found == requests_.end() ? 0 : found->second;
}

void ScriptedWindowManager::onThread(std::function<void()> work) {
    if (!ready_) return;
    std::unique_lock lock(mutex_);
    work_.push_back(std::move(work));
    const std::uint64_t ticket = ++asked_;
    (void)!::write(wake_[1], "x", 1);
    done_.wait(lock, [&] { return ran_ >= ticket || stopping_; });
}

void ScriptedWindowManager::announce() {
    onThread([this] {
        const Window check = XCreateSimpleWindow(display_, DefaultRootWindow(display_), -1, -1, 1, 1, 0, 0, 0);
        const Atom property = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
        XChangeProperty(display_, DefaultRootWindow(display_), property, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    });
}

void ScriptedWindowManager::iconify(unsigned long window) {
    onThread([this, window] {
        unmappedByUs_[window] = true;
        XUnmapWindow(display_, window);
        setManagerState(window, IconicState);
    });
}

void ScriptedWindowManager::setManagerState(unsigned long window, long state) {
    const Atom property = XInternAtom(display_, "WM_STATE", False);
    if (state == WithdrawnState) {
        XDeleteProperty(display_, window, property);
        return;
    }
    const long data[2] = {state, None};
    XChangeProperty(display_, window, property, property, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data), 2);
}

void ScriptedWindowManager::run() {
    while (!stopping_) {
        std::vector<std::function<void()>> work;
        std::uint64_t taken = 0;
        {
            std::lock_guard lock(mutex_);
            work.swap(work_);
            taken = asked_;
        }
        for (auto& item : work) item();
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event);
        }
        XFlush(display_);
        if (!work.empty()) {
            std::lock_guard lock(mutex_);
            ran_ = taken;
            done_.notify_all();
        }
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        ::poll(fds, 2, 100);
        char drained[64];
        while (::read(wake_[0], drained, sizeof drained) > 0) {
        }
    }
    std::lock_guard lock(mutex_);
    done_.notify_all();
}

void ScriptedWindowManager::handle(XEvent& event) {
    switch (event.type) {
    case MapRequest: {
        const Window window = event.xmaprequest.window;
        bool answer = false;
        {
            std::lock_guard lock(mutex_);
            const int count = ++requests_[window];
            answer = maps_ == Maps::answered || (maps_ == Maps::firstDropped && count > 1);
        }
        if (answer) {
            setManagerState(window, NormalState);
            XMapWindow(display_, window);
        }
        break;
    }
    case ConfigureRequest: {
        const XConfigureRequestEvent& request = event.xconfigurerequest;
        XWindowChanges changes{};
        changes.x = request.x;
        changes.y = request.y;
        changes.width = request.width;
        changes.height = request.height;
        changes.border_width = request.border_width;
        changes.sibling = request.above;
        changes.stack_mode = request.detail;
        XConfigureWindow(display_, request.window, static_cast<unsigned>(request.value_mask), &changes);
        break;
    }
    case UnmapNotify:
        // A client that unmaps its window withdraws it; a window the manager minimised stays iconic.
        if (!event.xunmap.send_event && event.xunmap.event == DefaultRootWindow(display_)) {
            const Window window = event.xunmap.window;
            if (unmappedByUs_[window])
                unmappedByUs_[window] = false;
            else
                setManagerState(window, WithdrawnState);
        }
        break;
    case DestroyNotify: unmappedByUs_.erase(event.xdestroywindow.window); break;
    default: break;
    }
}
