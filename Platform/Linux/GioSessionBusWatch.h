#pragma once

// Notices the session bus going away under Korvid.
//
// Every part of Korvid that speaks GIO's D-Bus (the calendars, the
// application registry, GVfs) shares GIO's one connection to the session bus.
// GIO ends the process with SIGTERM when the bus closes that connection,
// which would look like an ordinary quit. The watch takes that connection
// first (make it before anything else uses GIO), turns that off, and reports
// the loss instead: `onLoss` is called once, on the watch's own thread (on
// the main thread when GIO's connection existed before the watch); it must
// only log and hand the news on (post it to the main queue).
//
// Where no session bus is known (no DBUS_SESSION_BUS_ADDRESS and no
// $XDG_RUNTIME_DIR/bus), or it cannot be reached, the watch stays idle and
// never starts one: watching() says false.
//
// Make and destroy it on one thread; destruction stops the watch's thread.

#include <functional>
#include <memory>

class GioSessionBusWatch {
public:
    explicit GioSessionBusWatch(std::function<void()> onLoss);
    ~GioSessionBusWatch();
    GioSessionBusWatch(const GioSessionBusWatch&) = delete;
    GioSessionBusWatch& operator=(const GioSessionBusWatch&) = delete;

    // Whether a session bus was reached and is being watched.
    bool watching() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};
