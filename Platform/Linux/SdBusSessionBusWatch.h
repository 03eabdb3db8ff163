#pragma once

// Notices the session bus going away under Korvid, over a private sd-bus
// connection of its own (its exit-on-disconnect off) and a thread that polls
// that connection and a wake-up descriptor. `onLoss` is called once, on the
// watch's thread, when the bus closes the connection; it must only log and
// hand the news on (post it to the main queue).
//
// Making the watch never waits for the bus: the connection is made at once
// (a socket nobody listens on fails there), and the bus's answer to it is
// awaited on the watch's thread, at most `answerTimeout` seconds. Where no
// session bus is known (`address` empty, no DBUS_SESSION_BUS_ADDRESS and no
// $XDG_RUNTIME_DIR/bus), it cannot be reached, or it does not answer in time
// (a hung bus), the watch stays idle and never starts one: watching() says
// false.
//
// GIO's shared connection is not the watch's: a module that uses it turns
// GIO's exit-on-close off itself (GioSessionBus), so that a lost bus ends
// Korvid through this watch.
//
// Make and destroy it on one thread; destruction stops the watch's thread at
// once, also while it still waits for the bus, without calling `onLoss`.

#include <functional>
#include <memory>
#include <string>

class SdBusSessionBusWatch {
public:
    // How long a bus has to answer the watch's connection. Nothing waits
    // for it but the watch's own thread; a bus slower than this is taken for
    // a hung one.
    static constexpr double kAnswerTimeout = 5;

    // `address` is a D-Bus address; empty takes $DBUS_SESSION_BUS_ADDRESS,
    // else $XDG_RUNTIME_DIR/bus when that socket exists.
    explicit SdBusSessionBusWatch(std::function<void()> onLoss, std::string address = {},
                                  double answerTimeout = kAnswerTimeout);
    ~SdBusSessionBusWatch();
    SdBusSessionBusWatch(const SdBusSessionBusWatch&) = delete;
    SdBusSessionBusWatch& operator=(const SdBusSessionBusWatch&) = delete;

    // Whether a session bus answered and is being watched; while its answer
    // is still awaited, waits for it (at most the answer timeout).
    bool watching() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};
