#pragma once

// One private connection to the X server with its own event thread.
//
// Every Xlib call on the connection goes through withDisplay(), which holds
// the connection's lock; the event thread takes the same lock to read events
// and hands each one to the handler given to start(). X errors on this
// connection never end the process: they are recorded, and trapErrors()
// answers the first error code raised by the calls it made (0 for none).

#include <X11/Xlib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class X11Connection {
public:
    // No value when no display is reachable (DISPLAY unset or the server refuses).
    static std::unique_ptr<X11Connection> open(const char* displayName = nullptr);
    ~X11Connection();

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // Runs `handler` on the event thread, under the connection's lock, for every event.
    void start(std::function<void(Display*, XEvent&)> handler);

    template <typename F>
    auto withDisplay(F&& f) {
        struct Wake {
            X11Connection* self;
            ~Wake() { self->wake(); }  // calls may have read events into Xlib's queue
        } wake{this};
        std::lock_guard lock(mutex_);
        return f(display_);
    }

    // Runs `f` under the lock, waits for the server to process its requests,
    // and answers the first X error code they raised, or 0.
    template <typename F>
    int trapErrors(F&& f) {
        return withDisplay([&](Display* display) {
            trappedError_ = 0;
            trapping_ = true;
            f(display);
            XSync(display, False);
            trapping_ = false;
            return trappedError_.load();
        });
    }

    Window root() const { return root_; }

private:
    explicit X11Connection(Display* display);
    void run();
    void wake();
    static int onError(Display* display, XErrorEvent* event);

    Display* display_;
    Window root_;
    std::recursive_mutex mutex_;
    std::function<void(Display*, XEvent&)> handler_;
    std::thread thread_;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> trapping_{false};
    std::atomic<int> trappedError_{0};
};
