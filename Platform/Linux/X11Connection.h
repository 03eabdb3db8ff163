#pragma once

// One private connection to the X server with its own event thread.
//
// Every Xlib call on the connection goes through withDisplay(), which holds
// the connection's lock; the event thread takes the same lock to read events
// and hands each one to the handler given to start(). X errors on this
// connection never end the process: they are recorded, and trapErrors()
// answers the first error code raised by the calls it made (0 for none).
//
// Losing the server never ends the process either (Xlib's default is to call
// exit from whichever thread noticed). The connection is then closed by the
// thread that noticed it, isLost() turns true, the event thread ends,
// withDisplay() stops calling its function, and X11ServerLoss::report() is
// told (the first loss in the process logs one line; App/ quits from there).

#include <X11/Xlib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

class X11Connection {
public:
    // What trapErrors() answers once the server is gone.
    static constexpr int kConnectionLost = -1;

    // No value when no display is reachable (DISPLAY unset or the server refuses).
    static std::unique_ptr<X11Connection> open(const char* displayName = nullptr);
    ~X11Connection();

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // Runs `handler` on the event thread, under the connection's lock, for every event.
    void start(std::function<void(Display*, XEvent&)> handler);

    // Runs `f` with the display under the lock. Once the server is lost, `f`
    // is not called and a value-initialised result is answered.
    template <typename F>
    auto withDisplay(F&& f) {
        using Result = std::invoke_result_t<F&, Display*>;
        struct Wake {
            X11Connection* self;
            ~Wake() { self->wake(); }  // calls may have read events into Xlib's queue
        } wake{this};
        std::lock_guard lock(mutex_);
        if constexpr (std::is_void_v<Result>) {
            if (!display_) return;
            f(display_);
            closeIfLost();
        } else {
            if (!display_) return Result{};
            Result result = f(display_);
            closeIfLost();
            return result;
        }
    }

    // Runs `f` under the lock, waits for the server to process its requests,
    // and answers the first X error code they raised, 0, or kConnectionLost.
    template <typename F>
    int trapErrors(F&& f) {
        int error = kConnectionLost;
        withDisplay([&](Display* display) {
            trappedError_ = 0;
            trapping_ = true;
            f(display);
            XSync(display, False);
            trapping_ = false;
            error = lossNoticed_ ? kConnectionLost : trappedError_.load();
        });
        return error;
    }

    Window root() const { return root_; }
    // True once the server has gone away; the connection is closed by then.
    bool isLost() const { return lost_.load(); }

private:
    explicit X11Connection(Display* display);
    void run();
    void wake();
    // Under the lock, after Xlib calls: closes the display if one of them met the lost server.
    void closeIfLost();
    static int onError(Display* display, XErrorEvent* event);
    static int onIOError(Display* display);
    static void onIOErrorExit(Display* display, void* self);

    Display* display_;  // null once closed after a loss; guarded by mutex_
    Window root_;
    std::string name_;
    std::recursive_mutex mutex_;
    std::function<void(Display*, XEvent&)> handler_;
    std::thread thread_;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> trapping_{false};
    std::atomic<int> trappedError_{0};
    // Set by Xlib's I/O error path, on the thread holding the lock.
    std::atomic<bool> lossNoticed_{false};
    std::atomic<bool> lost_{false};
};
