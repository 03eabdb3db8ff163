#pragma once

// GIO's shared connection to the session bus, as the modules that use GIO
// need it: GIO ends the process with SIGTERM when the bus closes that
// connection, which would look like an ordinary quit. takeShared() makes the
// shared connection (or finds it made) and turns that off, so that a lost bus
// ends Korvid through its own watch (SdBusSessionBusWatch). A module calls it
// before any of its code uses GIO's bus.
//
// GIO makes that connection synchronously and waits for the bus without a
// limit, so it is made on a thread of its own, and a caller waits for it at
// most `wait` from the start of the attempt. A bus that has not answered by
// then (a hung bus) is answered as `noAnswer`: every GIO call that would use
// the bus would wait on that same connection, so the caller must not make one.
// The attempt goes on, and a call after the bus answered finds the connection
// made; as the wait counts from the attempt's start, a hung bus holds up only
// the first call.
//
// Where no session bus is known (no DBUS_SESSION_BUS_ADDRESS and no
// $XDG_RUNTIME_DIR/bus) nothing is made: GIO would start a bus of its own.
// The connection is kept for the life of the process. Safe from any thread.

#include <chrono>

namespace GioSessionBus {

// How long a caller that must not be held up (the main thread) waits for the
// bus's first answer: a local bus answers within milliseconds.
constexpr std::chrono::milliseconds kShortWait{500};

enum class Answer {
    taken,  // the shared connection exists with its exit-on-close off
    none,  // no session bus is known, or it refused the connection
    noAnswer,  // the bus has not answered yet
};

Answer takeShared(std::chrono::milliseconds wait);

}  // namespace GioSessionBus
