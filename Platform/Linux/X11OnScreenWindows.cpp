#include "Platform/Linux/X11OnScreenWindows.h"

#include "Platform/Linux/X11Connection.h"
#include "Platform/Log.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The state a window manager keeps in a window's WM_STATE (ICCCM 4.1.3.1);
// none when the property is missing.
std::optional<long> managerState(Display* display, Window window) {
    const Atom property = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<long> state;
    if (XGetWindowProperty(display, window, property, 0, 2, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        type == property && format == 32 && count >= 1 && data)
        state = reinterpret_cast<const long*>(data)[0];  // format 32 is delivered as longs
    if (data) XFree(data);
    return state;
}

}  // namespace

X11OnScreenWindows::X11OnScreenWindows(Post post, const char* displayName)
    : X11OnScreenWindows(std::move(post), displayName, Timing()) {}

X11OnScreenWindows::X11OnScreenWindows(Post post, const char* displayName, Timing timing)
    : post_(std::move(post)), timing_(timing), connection_(X11Connection::open(displayName)) {
    if (!connection_) return;
    connection_->withDisplay([this](Display* display) {
        managerCheck_ = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        // A window manager that appears, leaves or is replaced changes this property of the root window.
        for (int screen = 0; screen < ScreenCount(display); ++screen)
            XSelectInput(display, RootWindow(display, screen), PropertyChangeMask);
        XFlush(display);
    });
    connection_->start([this](Display*, XEvent& event) {
        const bool managerChanged = event.type == PropertyNotify && event.xproperty.atom == managerCheck_;
        const bool unmapped = event.type == UnmapNotify && event.xunmap.window == event.xunmap.event;
        if (!managerChanged && !unmapped && event.type != DestroyNotify) return;
        std::lock_guard lock(mutex_);
        if (managerChanged) {
            for (auto& [window, kept] : kept_) beginLooks(kept, timing_.afterManager);
        } else if (unmapped) {
            if (auto kept = kept_.find(event.xunmap.window); kept != kept_.end())
                beginLooks(kept->second, timing_.firstLook);
        } else {
            kept_.erase(event.xdestroywindow.window);
        }
        wake_.notify_all();
    });
    thread_ = std::thread([this] { run(); });
}

X11OnScreenWindows::~X11OnScreenWindows() {
    alive_.expire();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    connection_.reset();  // joins the event thread
}

void X11OnScreenWindows::shown(WindowId id, std::string title) {
    if (!connection_) return;
    const auto window = static_cast<Window>(id);
    // Its unmapping and destruction reach the event thread.
    connection_->withDisplay([window](Display* display) {
        XSelectInput(display, window, StructureNotifyMask);
        XFlush(display);
    });
    std::lock_guard lock(mutex_);
    Kept& kept = kept_[window];
    kept = Kept();
    kept.title = std::move(title);
    kept.showing = ++showings_;
    beginLooks(kept, timing_.firstLook);
    wake_.notify_all();
}

void X11OnScreenWindows::hidden(WindowId id) {
    if (!connection_) return;
    const auto window = static_cast<Window>(id);
    {
        std::lock_guard lock(mutex_);
        if (!kept_.erase(window)) return;
    }
    connection_->withDisplay([window](Display* display) {
        XSelectInput(display, window, NoEventMask);
        XFlush(display);
    });
}

void X11OnScreenWindows::beginLooks(Kept& kept, double delay) {
    kept.looksLeft = timing_.looks;
    kept.pause = delay;
    kept.due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
}

void X11OnScreenWindows::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        std::optional<Clock::time_point> next;
        for (const auto& [window, kept] : kept_)
            if (kept.looksLeft > 0 && (!next || kept.due < *next)) next = kept.due;
        if (!next) {
            wake_.wait(lock);
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (now < *next) {
            wake_.wait_until(lock, *next);
            continue;
        }
        std::vector<std::pair<unsigned long, std::uint64_t>> due;
        for (auto& [window, kept] : kept_) {
            if (kept.looksLeft <= 0 || kept.due > now) continue;
            due.emplace_back(window, kept.showing);
            --kept.looksLeft;
            kept.pause *= 2;
            kept.due = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kept.pause));
        }
        lock.unlock();
        std::vector<std::pair<std::pair<unsigned long, std::uint64_t>, Look>> seen;
        for (const auto& entry : due)
            seen.emplace_back(entry,
                              connection_->withDisplay([&](Display* display) { return look(display, entry.first); }));
        lock.lock();
        for (const auto& [entry, found] : seen) {
            const auto kept = kept_.find(entry.first);
            if (kept == kept_.end() || kept->second.showing != entry.second) continue;
            if (found == Look::mapped || found == Look::iconic) {
                kept->second.looksLeft = 0;
            } else if (found == Look::gone) {
                kept_.erase(kept);
            } else if (found == Look::lost && post_) {
                AliveToken::Guard alive = alive_.guard();
                post_([this, alive, window = entry.first, showing = entry.second] {
                    if (alive) mapAgain(window, showing);
                });
            }
        }
    }
}

X11OnScreenWindows::Look X11OnScreenWindows::look(Display* display, unsigned long id) {
    const auto window = static_cast<Window>(id);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return Look::gone;
    if (attributes.map_state != IsUnmapped) return Look::mapped;
    const std::optional<long> state = managerState(display, window);
    if (state == IconicState) return Look::iconic;
    if (state == NormalState) return Look::managing;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return Look::gone;
    if (children) XFree(children);
    return parent == root ? Look::lost : Look::managing;
}

void X11OnScreenWindows::mapAgain(unsigned long id, std::uint64_t showing) {
    std::string title;
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        const auto kept = kept_.find(id);
        if (kept == kept_.end() || kept->second.showing != showing) return;
        title = kept->second.title;
        first = !std::exchange(kept->second.logged, true);
    }
    const auto window = static_cast<Window>(id);
    connection_->withDisplay([window](Display* display) {
        XMapWindow(display, window);
        XFlush(display);
    });
    if (first)
        Log::display().info("Window \"%{public}s\" was not mapped by the window manager; mapped it again", title);
}
