#pragma once

// GIO's shared connection to the session bus, as the modules that use GIO
// need it: GIO ends the process with SIGTERM when the bus closes that
// connection, which would look like an ordinary quit. takeShared() makes the
// shared connection (or finds it made) and turns that off, so that a lost bus
// ends Korvid through its own watch (SdBusSessionBusWatch). A module calls it
// before any of its code uses GIO's bus.
//
// Where no session bus is known (no DBUS_SESSION_BUS_ADDRESS and no
// $XDG_RUNTIME_DIR/bus) nothing is made: GIO would start a bus of its own.
// The connection is kept for the life of the process. Safe from any thread.

namespace GioSessionBus {

// Whether GIO's shared connection exists with its exit-on-close off.
bool takeShared();

}  // namespace GioSessionBus
